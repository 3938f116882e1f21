// The applications list in the main content controller's left pane. Kept
// apart from the other list tests: the shell's service stand-ins and the
// catalogue's lists do not share one translation unit.
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "catalogue/AppsListManager.h"
#include "lists/AppsListVC.h"
#include "platform/Dispatch.h"
#include "shell/ApplicationsVC.h"
#include "shell/MainContentParts.h"
#include "shell/ShellServices.h"
#include "support/TempRoot.h"

namespace {

TEST(MainContentList, TheListFillsTheLeftPaneAndDrivesTheScreen) {
    qtTestApp();
    TempRoot root;
    AppsListManager::resetForTesting();
    int scans = 0;
    MainContentParts::shared().makeAppsListVC = [&scans] {
        auto list = std::make_unique<AppsListVC>();
        list->setScanStarter([&scans] { ++scans; });
        return list;
    };
    {
        ApplicationsVC content;
        QWidget* view = content.view();
        view->resize(1000, 697);
        view->show();
        platform::drainMainQueue();
        auto* list = dynamic_cast<AppsListVC*>(content.appsListVC());
        ASSERT_TRUE(list);
        EXPECT_EQ(scans, 1);
        EXPECT_TRUE(content.m_appsListContainer->isAncestorOf(list->view()));
        EXPECT_EQ(list->activeSwitch(), content.appsListVC()->activeSwitch());

        bool switched = false;
        list->showScreenStateAnimated(1, false, [&](bool done) { switched = done; });
        platform::drainMainQueue();
        EXPECT_TRUE(switched);
        EXPECT_EQ(content.screenState(), 1);  // through the owner's own screen state
        EXPECT_TRUE(list->isLeftoversOnScreen());
    }
    MainContentParts::resetForTesting();
    ShellServices::resetForTesting();
    AppsListManager::resetForTesting();
}

}  // namespace
