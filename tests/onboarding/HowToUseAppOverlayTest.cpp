// When the how-to-use tutorial comes up over the main window, what it
// records, and the order of its slides. The main window's other pieces are
// the shell tests' fakes.
#include <functional>

#include "onboarding/AppSearchResultTabOverlayVC.h"
#include "onboarding/ApplicationsTabOverlayVC.h"
#include "onboarding/ExtensionsTabOverlayVC.h"
#include "onboarding/RemainsTabOverlayVC.h"
#include "onboarding/DragAndDropToUninstallOverlayVC.h"
#include "onboarding/HowToUseAppOverlayVC.h"
#include "onboarding/PreviewSummaryScanResultsTabOverlayVC.h"
#include "onboarding/SelectApplicationTabOverlayVC.h"
#include "onboarding/ShowApplicationsListControlsTabOverlayVC.h"
#include "OnboardingFixture.h"
#include "platform/UserDefaults.h"
#include "shell/MainContentFakes.h"

namespace {

// Each test starts and ends with reset standard user defaults, so the tutorial's shown-once flag
// does not leak from one test into another.
class TutorialTest : public MainContentTest {
public:
    TutorialTest() {
        platform::UserDefaults::resetStandardForTesting();
        HowToUseAppOverlayVC::install();
        window.resize(1000, 697);
        vc.view()->setParent(&window);
        vc.view()->setGeometry(0, 0, 1000, 697);
        window.show();
    }
    ~TutorialTest() override { platform::UserDefaults::resetStandardForTesting(); }

    // Gives null while no overlay is up or while the current overlay is some other kind.
    HowToUseAppOverlayVC* tutorial() const { return dynamic_cast<HowToUseAppOverlayVC*>(vc.overlayVC()); }

    // The clock is declared first, so it is built before the window and the controller and
    // destroyed after them. The delays below run on it through advance.
    TestClock clock;
    QWidget window;
    ApplicationsVC vc;
};

TEST_F(TutorialTest, ComesUpOnceAfterTheFirstScanStartedOnTheApplicationsScreen) {
    struct Case {
        const char* name;
        std::function<void(TutorialTest&)> steps;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"3.1 s after the first scan started",
         [](TutorialTest& t) {
             t.vc.onScanStarted();
             t.clock.advance(3.0);
             EXPECT_EQ(t.tutorial(), nullptr);
             // At 3.0 s nothing is up yet. The next 0.1 s reaches the 3.1 s delay.
             t.clock.advance(0.1);
         },
         true},
        {"at the end of a scan shorter than 3.1 s",
         [](TutorialTest& t) {
             t.vc.onScanStarted();
             t.clock.advance(1);
             // A scan that finishes before the delay brings the tutorial up at once, here at 1 s.
             t.vc.onScanFinished();
         },
         true},
        {"not from the first scan's delay when a second scan started 1 s later",
         [](TutorialTest& t) {
             t.vc.onScanStarted();
             t.clock.advance(1);
             t.vc.onScanStarted();
             // The second start restarts the delay. 1 + 2.1 s is 3.1 s after the first start but
             // only 2.1 s after the second, so nothing comes up.
             t.clock.advance(2.1);
         },
         false},
        {"from the second scan's own delay",
         [](TutorialTest& t) {
             t.vc.onScanStarted();
             t.clock.advance(1);
             t.vc.onScanStarted();
             t.clock.advance(3.1);
         },
         true},
        {"not on another screen",
         [](TutorialTest& t) {
             t.vc.setScreenState(kScreenRemains);
             t.vc.onScanStarted();
             // The delay passes while the remains screen is current, so nothing comes up.
             t.clock.advance(3.1);
         },
         false},
        {"on the way back to the applications screen",
         [](TutorialTest& t) {
             t.vc.setScreenState(kScreenRemains);
             t.vc.onScanStarted();
             t.clock.advance(3.5);
             // The delay has already run out on the remains screen. Switching back to the
             // applications screen brings the tutorial up then.
             t.vc.setScreenState(kScreenApplications);
         },
         true},
        {"not while the review panel is open",
         [](TutorialTest& t) {
             // This opens the review panel before the scan starts. Neither the delay nor the
             // scan's end shows the tutorial while it is open.
             t.vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(false), nullptr);
             t.vc.onScanStarted();
             t.clock.advance(3.1);
             t.vc.onScanFinished();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialTest& self = *this;
        // Each case in a fresh main window and a fresh user.
        vc.hideAndRemoveSelectedViewForced(true);
        vc.setScreenState(kScreenApplications);
        // Advancing 10 s lets any delay left by the previous case run out. The close notification
        // that follows closes whatever overlay is still up.
        clock.advance(10);
        OverlayVC::postCloseOverlayNotification();
        // Removing the key turns the user into one who has never seen the tutorial.
        platform::UserDefaults::standard().removeObject(HowToUseAppOverlayVC::kHasEverBeenShownKey);
        OverlayVCInterface* before = vc.overlayVC();
        c.steps(self);
        // The overlay must have changed and be a tutorial, so a tutorial left over from an earlier
        // case is not counted.
        const bool made = vc.overlayVC() != before && tutorial();
        EXPECT_EQ(made, c.shown);
        EXPECT_EQ(made && tutorial()->isVisibleForUser(), c.shown);
        platform::UserDefaults::resetStandardForTesting();
        // The flag is read after the defaults are reset, so this checks that it outlasts the reset
        // exactly in the cases where the tutorial came up.
        EXPECT_EQ(HowToUseAppOverlayVC::hasEverBeenShown(), c.shown);
    }
}

TEST_F(TutorialTest, OnceShownLaterScansAndScreenChangesShowNothingButTheHelpMenuDoes) {
    vc.onScanStarted();
    clock.advance(3.1);
    HowToUseAppOverlayVC* first = tutorial();
    ASSERT_NE(first, nullptr);
    platform::drainMainQueue();  // the fade starts on the next turn
    // While the tutorial is up, cursor rects are off. Escape closes it and turns them back on.
    EXPECT_FALSE(vc.cursorRectsEnabled());
    sendKey(window.focusWidget(), Qt::Key_Escape, "\x1b");
    EXPECT_FALSE(first->isVisibleForUser());
    EXPECT_TRUE(vc.cursorRectsEnabled());

    vc.onScanStarted();
    clock.advance(5);
    vc.onScanFinished();
    vc.setScreenState(kScreenRemains);
    vc.setScreenState(kScreenApplications);
    // Once the flag is set, later scans and screen changes leave the same, closed tutorial in
    // place and make no new one.
    EXPECT_EQ(tutorial(), first);

    // The help menu's call makes a new, visible tutorial whatever the flag says.
    vc.showHowToUseAppOverlay();
    ASSERT_NE(tutorial(), nullptr);
    EXPECT_NE(tutorial(), first);
    EXPECT_TRUE(tutorial()->isVisibleForUser());
}

TEST_F(TutorialTest, TheSlidesComeInOrderAndTheFirstIsShownFirst) {
    vc.showHowToUseAppOverlay();
    ASSERT_NE(tutorial(), nullptr);
    const auto& slides = tutorial()->subControllers();
    // Eight slides in a fixed order, and only the first one is visible at the start.
    ASSERT_EQ(slides.size(), 8u);
    EXPECT_TRUE(dynamic_cast<ApplicationsTabOverlayVC*>(slides[0].get()));
    EXPECT_TRUE(dynamic_cast<ExtensionsTabOverlayVC*>(slides[1].get()));
    EXPECT_TRUE(dynamic_cast<RemainsTabOverlayVC*>(slides[2].get()));
    EXPECT_TRUE(dynamic_cast<PreviewSummaryScanResultsTabOverlayVC*>(slides[3].get()));
    EXPECT_TRUE(dynamic_cast<ShowApplicationsListControlsTabOverlayVC*>(slides[4].get()));
    EXPECT_TRUE(dynamic_cast<SelectApplicationTabOverlayVC*>(slides[5].get()));
    EXPECT_TRUE(dynamic_cast<AppSearchResultTabOverlayVC*>(slides[6].get()));
    EXPECT_TRUE(dynamic_cast<DragAndDropToUninstallOverlayVC*>(slides[7].get()));
    EXPECT_TRUE(slides[0]->isVisibleForUser());
    for (size_t i = 1; i < slides.size(); ++i) EXPECT_FALSE(slides[i]->isVisibleForUser()) << i;
    // The first seven know the list, the drop slide does not.
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(static_cast<BrisqoBaseOverlayVC*>(slides[i].get())->appsListView(), list->view()) << i;
    EXPECT_EQ(static_cast<BrisqoBaseOverlayVC*>(slides[7].get())->appsListView(), nullptr);
}

}  // namespace
