#include <QSplitter>

#include "MainContentFakes.h"
#include "shell/SelectedFilesVCPresenterFromApp.h"
#include "shell/ToolBarVC.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

struct SwitchWithView : FakeSwitch {
    QWidget widget;
    QWidget* view() override { return &widget; }
};

// The real presenter over the main content, with a fake panel.
class SelectedFilesVCPresenterTest : public MainContentTest {
protected:
    SelectedFilesVCPresenterTest() {
        MainContentParts::shared().makeSelectedFilesVCPresenter = [this] {
            auto made = std::make_unique<SelectedFilesVCPresenterFromApp>();
            real = made.get();
            return made;
        };
        vc.view()->resize(1000, 697);
        vc.toolBarVC()->m_switchVC = categorySwitch;
    }

    bool switchHidden() const { return categorySwitch->widget.isHidden(); }

    TestClock clock;
    std::shared_ptr<SwitchWithView> categorySwitch = std::make_shared<SwitchWithView>();
    SelectedFilesVCPresenterFromApp* real = nullptr;
    ApplicationsVC vc;
};

TEST_F(SelectedFilesVCPresenterTest, WithoutAnimationThePanelIsInPlaceAtOnceAndTheListsHidden) {
    std::vector<bool> shown;
    vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(false), [&](bool ok) { shown.push_back(ok); });
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->controller(), &vc);
    EXPECT_EQ(shown, std::vector<bool>{true});
    EXPECT_EQ(panel->panelView->pos(), QPoint(0, 0));
    EXPECT_TRUE(vc.m_splitView->isHidden());
    EXPECT_TRUE(real->isReadyToWork());
    EXPECT_TRUE(switchHidden());
}

TEST_F(SelectedFilesVCPresenterTest, ASlideTakesItsTimeAndRefusesAnotherShowMeanwhile) {
    std::vector<bool> shown;
    vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(true), [&](bool ok) { shown.push_back(ok); });
    platform::drainMainQueue();  // the slide starts on the next turn
    ASSERT_NE(real, nullptr);
    EXPECT_FALSE(real->isReadyToWork());
    EXPECT_TRUE(switchHidden());
    EXPECT_FALSE(vc.m_splitView->isHidden());  // the lists stay until the panel is in place
    std::vector<bool> again;
    real->showAnimatedWithCompletion(true, [&](bool ok) { again.push_back(ok); });
    EXPECT_EQ(again, std::vector<bool>{false});
    // Halfway the panel is on its way down from above the clip view.
    clock.advance(SelectedFilesVCPresenterFromApp::kSlideDuration / 2);
    QWidget* view = panel->panelView;
    EXPECT_LT(view->y(), 0);
    EXPECT_GT(view->y(), -view->height());
    clock.advance(SelectedFilesVCPresenterFromApp::kSlideDuration / 2 + 0.01);
    EXPECT_EQ(shown, std::vector<bool>{true});
    EXPECT_EQ(view->pos(), QPoint(0, 0));
    EXPECT_TRUE(real->isReadyToWork());
    EXPECT_TRUE(vc.m_splitView->isHidden());
}

TEST_F(SelectedFilesVCPresenterTest, ClosingShowsTheListsSlidesUpAndTheSwitchComesBackOnlyOnceThePanelIsRemoved) {
    vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(false), nullptr);
    int closed = 0;
    real->processCloseActionWithCompletion([&] { ++closed; });
    EXPECT_FALSE(real->isReadyToWork());
    EXPECT_FALSE(vc.m_splitView->isHidden());
    EXPECT_TRUE(switchHidden());
    EXPECT_TRUE(vc.isRemoveSelectedFilesViewVisible());
    clock.advance(SelectedFilesVCPresenterFromApp::kSlideDuration + 0.01);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(vc.isRemoveSelectedFilesViewVisible());
    EXPECT_FALSE(switchHidden());
    EXPECT_EQ(list->reselects, 1);
}

// The content changes its size while the panel slides in and while it
// slides out: the panel keeps the clip view's size, and each slide heads for
// its end in the clip view as it is now (in it, or just above it).
TEST_F(SelectedFilesVCPresenterTest, ASlideFollowsTheClipViewsSize) {
    constexpr double kSlide = SelectedFilesVCPresenterFromApp::kSlideDuration;
    QWidget* content = vc.view();
    content->show();
    vc.showSelectedFilesVCWithSpecificRemoveInfo(removeInfo(true), nullptr);
    platform::drainMainQueue();
    QWidget* view = panel->panelView;
    QWidget* clip = vc.clipView();
    ASSERT_TRUE(view && clip);
    clock.advance(kSlide / 2);
    content->resize(1200, 800);
    EXPECT_EQ(clip->geometry(), QRect(0, 40, 1200, 760));
    EXPECT_EQ(view->size(), clip->size());
    EXPECT_EQ(WidgetAnimations::restingPosition(view), QPoint(0, 0));
    EXPECT_LT(view->y(), 0);  // still on its way down
    clock.advance(kSlide / 2 + 0.01);
    EXPECT_EQ(view->geometry(), clip->rect());

    real->processCloseActionWithCompletion(nullptr);
    clock.advance(kSlide / 2);
    content->resize(1000, 697);
    EXPECT_EQ(view->size(), QSize(1000, 657));
    EXPECT_EQ(WidgetAnimations::restingPosition(view), QPoint(0, -657));
    EXPECT_LT(view->y(), 0);
    EXPECT_GT(view->y(), -657);  // still on its way up
    clock.advance(kSlide / 2 + 0.01);
    EXPECT_FALSE(vc.isRemoveSelectedFilesViewVisible());
}

}  // namespace
