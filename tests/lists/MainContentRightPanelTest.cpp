// The right-hand panel in the main content controller, next to the real
// applications list. Kept apart from the panel's other tests for the same
// reason as the list's own main-content test: the shell's service stand-ins
// and the catalogue's lists do not share one translation unit.
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "catalogue/AppsListManager.h"
#include "lists/AppDependenciesContainerController.h"
#include "lists/filespanel/AppDependenciesVC.h"
#include "lists/AppsListVC.h"
#include "lists/DependenciesEmptySelectionStateViewController.h"
#include "lists/DependenciesScanResultsViewController.h"
#include "lists/ScanResultInfoViewController.h"
#include "platform/Dispatch.h"
#include "shell/ApplicationsVC.h"
#include "shell/MainContentParts.h"
#include "shell/ShellServices.h"
#include "strings/AppDependenciesLocalizable.h"
#include "support/TempRoot.h"

namespace {

TEST(MainContentRightPanel, ThePanelFollowsTheScanTheScreenAndTheList) {
    qtTestApp();
    TempRoot root;
    AppsListManager::resetForTesting();
    auto& parts = MainContentParts::shared();
    parts.makeAppsListVC = [] {
        auto list = std::make_unique<AppsListVC>();
        list->setScanStarter([] {});
        return list;
    };
    parts.makeDependenciesContainerController = [](QWidget* pane) {
        return std::make_unique<AppDependenciesContainerController>(pane);
    };
    parts.makeAppDependenciesVC = [] { return std::make_unique<AppDependenciesVC>(); };
    {
        ApplicationsVC content;
        QWidget* view = content.view();
        view->resize(1000, 697);
        view->show();
        platform::drainMainQueue();
        auto* panel = dynamic_cast<AppDependenciesContainerController*>(content.dependenciesContainerController());
        auto* list = dynamic_cast<AppsListVC*>(content.appsListVC());
        ASSERT_TRUE(panel && list);
        EXPECT_TRUE(panel->scanningStateVisible());  // a scan is assumed until one ends
        EXPECT_EQ(panel->view(), content.m_appsDependenciesContainer);

        content.onScanFinished();
        platform::drainMainQueue();
        EXPECT_TRUE(content.scanResultsVisible());
        ASSERT_TRUE(panel->scanResultsVC());
        // The summary's blocks lead to the real list's screens.
        EXPECT_EQ(panel->scanResultsVC()->scanResultsTableController()->delegate(), list);
        EXPECT_EQ(content.getShowResultsViewForOverlay(), panel->scanResultsVC()->scanResultViewForOverlay());

        bool switched = false;
        list->showScreenStateAnimated(1, false, [&](bool done) { switched = done; });
        platform::drainMainQueue();
        ASSERT_TRUE(switched);
        EXPECT_FALSE(content.scanResultsVisible());
        ASSERT_TRUE(panel->emptySelectionStateVisible());
        ASSERT_TRUE(panel->emptySelectionStateVC());
        EXPECT_EQ(panel->emptySelectionStateVC()->textLabel()->text().toStdString(),
                  AppDependenciesLocalizable::noRemainsFound());
    }
    MainContentParts::resetForTesting();
    ShellServices::resetForTesting();
    AppsListManager::resetForTesting();
}

}  // namespace
