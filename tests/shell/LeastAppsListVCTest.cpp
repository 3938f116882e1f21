/*
 * Tests how LeastAppsListVC drives its owner: choosing the applications screen on load, starting
 * the first rescan only once shown, passing on scan start and end, and switching screens through
 * its category switch. FakeOwner records each call as a count, and screen changes as the list of
 * screens set, so the tests check how often and in what order the list reached it. The owner is
 * attached in the fixture's constructor, before any view is loaded.
 */
#include <QWidget>

#include "MainContentFakes.h"
#include "shell/LeastAppsListVC.h"

namespace {

struct FakeOwner : ApplicationsVCInterface {
    int64_t screen = kScreenApplications;
    std::vector<int64_t> screensSet;
    // Each counter counts one owner call, which the tests compare against the expected number of
    // notifications or switches.
    int scanStarts = 0, scanEnds = 0, updatesFinished = 0, extensionsShown = 0, extensionsRemoved = 0;
    int64_t screenState() const override { return screen; }
    void setScreenState(int64_t s) override {
        screen = s;
        screensSet.push_back(s);
    }
    void onScreenStateUpdateFinished() override { ++updatesFinished; }
    void onScanStarted() override { ++scanStarts; }
    void onScanFinished() override { ++scanEnds; }
    bool isOverlayVisible() const override { return false; }
    ConcurrentSelectionAlertManager* concurrentSelectionAlertManager() override { return nullptr; }
    void showFolderWillNotBeRemovedAlertForGroup(const std::shared_ptr<AppsGroupItem>&) override {}
    ToolBarVC* toolBarVC() override { return nullptr; }
    BottomBarVC* bottomBarVC() override { return nullptr; }
    void showSelectedFilesVCWithSpecificRemoveInfo(const std::shared_ptr<SpecificRemoveInfo>&,
                                                   std::function<void(bool)>) override {}
    bool hideAndRemoveSelectedViewForced(bool) override { return false; }
    bool isRemoveSelectedFilesViewVisible() const override { return false; }
    void showAppDepExtensionsVC() override { ++extensionsShown; }
    void removeAppDepExtensionsVC() override { ++extensionsRemoved; }
    void showScanResults() override {}
};

class LeastAppsListVCTest : public MainContentTest {
protected:
    // Attached before any view is loaded, so the calls made while loading are recorded too.
    LeastAppsListVCTest() { list.setApplicationsVC(&owner); }
    TestClock clock;
    FakeOwner owner;
    LeastAppsListVC list;
};

}  // namespace

TEST_F(LeastAppsListVCTest, SelectsTheApplicationsTabAndStartsTheFirstScanWhenFirstShown) {
    QWidget* view = list.view();
    // Drains queued main-queue work so what loading scheduled has run before the checks.
    platform::drainMainQueue();
    ASSERT_NE(list.activeSwitch(), nullptr);
    EXPECT_TRUE(view->isAncestorOf(list.activeSwitch()->view()));
    EXPECT_EQ(owner.screensSet, std::vector<int64_t>{kScreenApplications});
    // Loading alone starts no scan.
    EXPECT_EQ(scanDriver->rescans, 0);
    view->show();
    platform::drainMainQueue();
    view->hide();
    view->show();
    platform::drainMainQueue();
    // Shown twice, the view still starts one rescan: only the first showing does.
    EXPECT_EQ(scanDriver->rescans, 1);
    delete view;
}

TEST_F(LeastAppsListVCTest, ReportsTheScansStartAndEnd) {
    list.view();
    AppNotification::CreatePrepareForRescanNotification();
    EXPECT_EQ(owner.scanStarts, 1);
    AppNotification::CreateScanFinishedNotification();
    EXPECT_EQ(owner.scanEnds, 1);
}

TEST_F(LeastAppsListVCTest, ScreenSwitchesGoThroughTheCategorySwitch) {
    list.view();
    platform::drainMainQueue();
    std::vector<bool> answers;
    auto record = [&](bool done) { answers.push_back(done); };
    // Asking for the screen already shown answers true at once without a switch.
    list.showScreenState(kScreenApplications, record);  // already shown: at once
    EXPECT_EQ(answers, std::vector<bool>{true});
    list.showScreenState(kScreenExtensions, record);
    // The animated switch completes only after the clock passes its animation.
    clock.advance(0.5);
    EXPECT_EQ(owner.screen, kScreenExtensions);
    EXPECT_EQ(owner.extensionsShown, 1);
    list.showScreenStateAnimated(kScreenRemains, false, record);
    // Without animation, draining the main queue is enough for the switch to complete.
    platform::drainMainQueue();
    EXPECT_EQ(owner.screen, kScreenRemains);
    EXPECT_EQ(owner.extensionsRemoved, 1);
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true}));
    // At least three, since each switch reports its end and loading may report more.
    EXPECT_GE(owner.updatesFinished, 3);
}
