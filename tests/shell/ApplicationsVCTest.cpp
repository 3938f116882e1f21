/*
 * These tests drive ApplicationsVC against the fakes inherited from MainContentTest, and they
 * check behaviour through the counters and flags those fakes record, such as tutorialsMade,
 * panelsMade and presenter->shows. The fixture builds a 1000 by 697 window and fills it with the
 * controller's view, so geometry can be asserted against known sizes. TestClock lets a test step
 * time forward and fire delayed checks without waiting. Frames are compared in bottom-left-origin
 * coordinates through macFrame, but clip view geometry is compared in raw Qt coordinates.
 */
#include <QSplitter>

#include "MainContentFakes.h"
#include "shell/BottomBarVC.h"
#include "shell/ToolBarVC.h"
#include "strings/DialogsLocalizable.h"
#include "strings/KnowledgeBaseUpdateDialogLocalizable.h"
#include "ui-kit/MacGeometry.h"

namespace {

class ApplicationsVCTest : public MainContentTest {
protected:
    // The view is parented to the window so that macFrame always finds a parent widget to convert
    // against.
    ApplicationsVCTest() {
        window.resize(1000, 697);
        vc.view()->setParent(&window);
        vc.view()->setGeometry(0, 0, 1000, 697);
        window.show();
    }
    // A scan as the list reports it.
    void scanStarted() { vc.onScanStarted(); }
    void scanFinished() { vc.onScanFinished(); }

    // Members are constructed in declaration order and destroyed in reverse. The clock therefore
    // exists before window and vc, and vc is destroyed before the window that holds its view.
    TestClock clock;
    QWidget window;
    ApplicationsVC vc;
};

// Converts a view's Qt geometry into its parent's bottom-left-origin frame. For example, a 40-high
// toolbar at Qt y 0 in a 697-high parent comes out at y 697 - 0 - 40 = 657.
QRectF macFrame(QWidget* view) { return macRectFromQt(QRectF(view->geometry()), *view->parentWidget()); }

}  // namespace

// The toolbar takes 40 at the top and the bottom bar takes 60 at the bottom. The split view gets
// the rest, which is 697 - 100 = 597 here and 800 - 100 = 700 after the resize.
TEST_F(ApplicationsVCTest, LaysTheToolbarSplitViewAndBottomBarOverTheContent) {
    EXPECT_EQ(macFrame(vc.toolBarVC()->view()), QRectF(0, 657, 1000, 40));
    EXPECT_EQ(macFrame(vc.m_splitView), QRectF(0, 60, 1000, 597));
    EXPECT_EQ(macFrame(vc.bottomBarVC()->view()), QRectF(0, 0, 1000, 60));
    // No event loop runs between the resize and the checks, so the frames must follow setGeometry
    // directly.
    window.resize(1300, 800);
    vc.view()->setGeometry(0, 0, 1300, 800);
    EXPECT_EQ(macFrame(vc.toolBarVC()->view()), QRectF(0, 760, 1300, 40));
    EXPECT_EQ(macFrame(vc.m_splitView), QRectF(0, 60, 1300, 700));
    EXPECT_EQ(macFrame(vc.bottomBarVC()->view()), QRectF(0, 0, 1300, 60));
    // The list fills its pane; the home folder never asks for access.
    EXPECT_EQ(list->listView->parentWidget(), vc.m_appsListContainer);
    EXPECT_EQ(list->owner, &vc);
    EXPECT_FALSE(rightPanel->grantAccess);
}

// The scan ends at 1.5 s, so the tutorial appears at the finish. While it shows, the pointing hand
// and cursor rects are off.
TEST_F(ApplicationsVCTest, TutorialAtTheEndOfAScanThatEndedWithinThreeSeconds) {
    scanStarted();
    clock.advance(1.5);
    EXPECT_EQ(tutorialsMade, 0);
    scanFinished();
    EXPECT_EQ(tutorialsMade, 1);
    EXPECT_TRUE(vc.isOverlayVisible());
    EXPECT_FALSE(rightPanel->pointingHand);
    EXPECT_FALSE(vc.cursorRectsEnabled());
    // The delayed check 3.1 s after the start finds it shown.
    clock.advance(2);
    EXPECT_EQ(tutorialsMade, 1);
}

// The delayed check fires between 3.0 and 3.2 s after the start.
TEST_F(ApplicationsVCTest, TutorialFromTheDelayedCheckOfALongScan) {
    scanStarted();
    clock.advance(3.0);
    EXPECT_EQ(tutorialsMade, 0);
    clock.advance(0.2);
    EXPECT_EQ(tutorialsMade, 1);
}

TEST_F(ApplicationsVCTest, TutorialOnAScreenChangeOnlyThreeSecondsAfterTheScanStarted) {
    struct Case {
        double after;
        int tutorials;
    };
    // A screen switch at 2.0 s gives no tutorial and one at 4.0 s gives one. The counters are
    // reset at the top because the previous iteration's scanFinished may itself have made one.
    for (Case c : {Case{2.0, 0}, Case{4.0, 1}}) {
        SCOPED_TRACE(c.after);
        tutorialEverShown = false;
        tutorialsMade = 0;
        vc.setScreenState(kScreenRemains);
        scanStarted();
        clock.advance(c.after);
        vc.setScreenState(kScreenApplications);
        EXPECT_EQ(tutorialsMade, c.tutorials);
        scanFinished();
    }
}

// Three gates are tested in turn: an animating category switch, a visible files panel, and a
// tutorial that was already shown.
TEST_F(ApplicationsVCTest, NoTutorialWhileTheSwitchAnimatesOrThePanelIsShownOrOnceShown) {
    list->categorySwitch.animating = true;
    vc.showHowToUseAppOverlay();
    EXPECT_EQ(tutorialsMade, 0);
    list->categorySwitch.animating = false;
    vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(false), nullptr);
    vc.showHowToUseAppOverlay();
    EXPECT_EQ(tutorialsMade, 0);
    vc.hideAndRemoveSelectedViewForced(true);
    vc.showHowToUseAppOverlay();
    EXPECT_EQ(tutorialsMade, 1);
    // Closing gives the pointing hand and the cursor back.
    auto* overlay = static_cast<FakeOverlay*>(vc.overlayVC());
    // Closing also clears the overlay's delegate, so the closed overlay no longer calls back into
    // vc.
    vc.overlayVCWasClosed(overlay);
    EXPECT_TRUE(rightPanel->pointingHand);
    EXPECT_EQ(overlay->delegate, nullptr);
    // The tutorial was already shown, so finishing a scan does not make another.
    scanFinished();
    EXPECT_EQ(tutorialsMade, 1);
}

TEST_F(ApplicationsVCTest, KnowledgeBaseSheetWaitsForTheReviewPanelToClose) {
    // A rescan is reported possible only while the panel is hidden. The notification below is
    // therefore deferred, and the need flag is left set.
    scanDriver->possible = [this] { return !vc.isRemoveSelectedFilesViewVisible(); };
    vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(false), nullptr);
    AppNotification::CreateKnowledgeBaseUpdatedNotification();
    EXPECT_TRUE(alerts.presenter->shown.empty());
    EXPECT_TRUE(vc.needShowAlertAboutKnowledgeBaseUpdated());

    // Closing the panel shows the pending sheet on the window. With no queued answer the presenter
    // returns the default, which forces one rescan and clears the flag.
    ASSERT_TRUE(vc.hideAndRemoveSelectedViewForced(false));
    ASSERT_EQ(alerts.presenter->shown.size(), 1u);
    const auto& alert = *alerts.presenter->shown[0].alert;
    EXPECT_EQ(alert.messageText, KnowledgeBaseUpdateDialogLocalizable::silentUpdateAlertTitle());
    EXPECT_EQ(alert.informativeText, KnowledgeBaseUpdateDialogLocalizable::silentUpdateAlertMessage());
    EXPECT_EQ(alerts.presenter->shown[0].window, &window);
    EXPECT_EQ(scanDriver->forcedRescans, 1);  // the default answer
    EXPECT_FALSE(vc.needShowAlertAboutKnowledgeBaseUpdated());

    // The other button only closes the sheet.
    alerts.presenter->answers.push_back({kAlertAlternateReturn, {}});
    AppNotification::CreateKnowledgeBaseUpdatedNotification();
    EXPECT_EQ(alerts.presenter->shown.size(), 2u);
    EXPECT_EQ(scanDriver->forcedRescans, 1);
}

TEST_F(ApplicationsVCTest, RescanRequestPostsTheStartRescanOnceAfterSwitchAndClose) {
    NotificationCounter rescans(AppNotification::StartRescanNotificationName());
    struct Case {
        bool panel;
        bool closes;
        bool switches;
        int posted;
    };
    // A rescan is posted only when the list switch succeeds and either no panel is open or the
    // panel agrees to close. For example, {true, false, true} leaves the panel visible and posts
    // nothing.
    for (Case c : {Case{false, true, true, 1}, Case{true, true, true, 1}, Case{true, false, true, 0},
                   Case{false, true, false, 0}}) {
        SCOPED_TRACE(testing::Message() << c.panel << c.closes << c.switches);
        rescans.count = 0;
        // Each iteration first force-closes any panel and returns to the remains screen, so no
        // state carries over between cases.
        vc.hideAndRemoveSelectedViewForced(true);
        vc.setScreenState(kScreenRemains);
        list->switchSucceeds = c.switches;
        if (c.panel) {
            vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(false), nullptr);
            panel->closes = c.closes;
        }
        AppNotification::CreateShowApplicationsAndRescanNotification();
        // The checks run after the main queue is drained, so any work the notification queued has
        // already run.
        platform::drainMainQueue();
        EXPECT_EQ(list->screensAsked.back(), kScreenApplications);
        EXPECT_EQ(rescans.count, c.posted);
        EXPECT_EQ(vc.isRemoveSelectedFilesViewVisible(), c.panel && !c.closes);
    }
}

TEST_F(ApplicationsVCTest, TwoQuickRemovePressesOpenOnePanel) {
    MainContentParts::shared().buildCurrentSelectionSpecificRemoveInfo = [] { return removeInfo(true); };
    NotificationCounter foremost(AppNotification::MakeWindowControlButtonsForemostNotificationName());
    NotificationCounter overlaysClosed(kCloseOverlayNotificationName);
    // The button press opens the panel, and the second show call, made while the panel is open,
    // answers false. Each of the two calls posts the close-overlay notification.
    vc.bottomBarRemoveButtonPressed(vc.bottomBarVC());
    std::vector<bool> second;
    vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(true), [&](bool shown) { second.push_back(shown); });
    EXPECT_EQ(second, std::vector<bool>{false});
    EXPECT_EQ(panelsMade, 1);
    EXPECT_EQ(overlaysClosed.count, 2);
    // Animated: it slides in on the next turn.
    EXPECT_TRUE(presenter->shows.empty());
    platform::drainMainQueue();
    EXPECT_EQ(presenter->shows, std::vector<bool>{true});

    // The clip view covers the content below the toolbar, the panel waited
    // above it, the toolbar and the window buttons stay on top.
    ASSERT_NE(vc.clipView(), nullptr);
    // The clip view starts below the 40-high toolbar and reaches the bottom, giving a height of
    // 697 - 40 = 657.
    EXPECT_EQ(vc.clipView()->geometry(), QRect(0, 40, 1000, 657));
    EXPECT_EQ(panel->panelView->parentWidget(), vc.clipView());
    EXPECT_EQ(presenter->viewToHide, vc.m_splitView);
    const auto children = vc.view()->children();
    // A later child is stacked above an earlier one, so the toolbar's higher index keeps it over
    // the clip view.
    EXPECT_GT(children.indexOf(vc.toolBarVC()->view()), children.indexOf(vc.clipView()));
    EXPECT_EQ(foremost.count, 1);
}

TEST_F(ApplicationsVCTest, NotAnimatedPanelIsShownAtOnceStartingAboveTheClipView) {
    // The replaced factory stores the fake so the test can read the flag that show was given. Here
    // that flag is false and is recorded at once, with no drain.
    MainContentParts::shared().makeSelectedFilesVCPresenter = [this] {
        auto made = std::make_unique<FakePresenter>();
        presenter = made.get();
        return made;
    };
    vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(false), nullptr);
    EXPECT_EQ(presenter->shows, std::vector<bool>{false});
}

TEST_F(ApplicationsVCTest, ClosingThePanel) {
    // Without force, closing returns false when there is no panel or when the panel refuses. A
    // refused close also leaves the list selection alone.
    EXPECT_FALSE(vc.hideAndRemoveSelectedViewForced(false));  // no panel
    vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(false), nullptr);
    panel->possibleToClose = false;
    EXPECT_FALSE(vc.hideAndRemoveSelectedViewForced(false));
    EXPECT_TRUE(vc.isRemoveSelectedFilesViewVisible());
    EXPECT_EQ(list->reselects, 0);

    // QPointer becomes null once the widget is deleted. The DeferredDelete events sent below show
    // that the clip view is released through deferred deletion.
    QPointer<QWidget> clip = vc.clipView();
    EXPECT_TRUE(vc.hideAndRemoveSelectedViewForced(true));
    EXPECT_FALSE(vc.isRemoveSelectedFilesViewVisible());
    EXPECT_EQ(vc.clipView(), nullptr);
    EXPECT_FALSE(vc.m_splitView->isHidden());
    EXPECT_EQ(list->reselects, 1);
    platform::drainMainQueue();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clip.isNull());
}

TEST_F(ApplicationsVCTest, DroppedApplicationsOpenThePanelOnlyWithFoundFiles) {
    auto drop = std::make_shared<FakeDropInfo>();
    std::vector<bool> answers;
    auto record = [&](bool shown) { answers.push_back(shown); };

    // A null drop answers false without any query. A drop whose info has nothing found is asked
    // once for onlyNew with false, still answers false, and makes no panel.
    vc.showSelectedFilesVCWithDragAndDropInfo(nullptr, true, record);
    drop->info = std::make_shared<SpecificRemoveInfo>();  // nothing found
    vc.showSelectedFilesVCWithDragAndDropInfo(drop, true, record);
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    EXPECT_EQ(drop->onlyNewAsked, std::vector<bool>{false});
    EXPECT_EQ(panelsMade, 0);
}

TEST_F(ApplicationsVCTest, SharedFolderSheetRevealsTheGroupOnlyFromTheAlternateButton) {
    // The default answer closes the sheet and the alternate answer reveals the group, so only the
    // second call adds a reveal.
    alerts.presenter->answers = {{kAlertDefaultReturn, {}}, {kAlertAlternateReturn, {}}};
    vc.showFolderWillNotBeRemovedAlertForGroup(nullptr);
    EXPECT_TRUE(list->revealed.empty());
    vc.showFolderWillNotBeRemovedAlertForGroup(nullptr);
    EXPECT_EQ(list->revealed.size(), 1u);
    ASSERT_EQ(alerts.presenter->shown.size(), 2u);
    const auto& alert = *alerts.presenter->shown[0].alert;
    EXPECT_EQ(alert.messageText, DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertTitle());
    EXPECT_EQ(alert.informativeText, DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertMessage());
    ASSERT_EQ(alert.buttons().size(), 2u);
    // Index 1 is the alternate button, the one that reveals the group.
    EXPECT_EQ(alert.buttons()[1].title,
              DialogsLocalizable::selectedGroupHasSystemOrSkipApplicationsAlertAlternateButtonTitle());
}

TEST_F(ApplicationsVCTest, ScanStatesAndEmptySelectionOfTheRightPane) {
    scanStarted();
    EXPECT_TRUE(rightPanel->scanning);
    EXPECT_TRUE(rightPanel->scanResults);
    scanFinished();
    EXPECT_FALSE(rightPanel->scanning);
    // No files panel: nothing is selected on any screen.
    vc.appsListVCSelectedAppItemFilterStateIsLeftover(list, nullptr, 0, false);
    EXPECT_TRUE(rightPanel->emptySelection);
    EXPECT_EQ(rightPanel->forcedUpdates, 1);
    // The scan results: the applications screen, nothing selected.
    vc.setScreenState(kScreenRemains);
    rightPanel->scanResults = false;
    // From the remains screen, showScanResults switches to applications, deselects the items and
    // forces a second update.
    vc.showScanResults();
    EXPECT_EQ(vc.screenState(), kScreenApplications);
    EXPECT_EQ(list->deselectItems, 1);
    EXPECT_TRUE(rightPanel->scanResults);
    EXPECT_EQ(rightPanel->forcedUpdates, 2);
}
