/*
 * Tests the overlay that DropAppToUninstallView shows over the split view while an accepted drag
 * hovers: when it appears and goes, how it follows the content's size, its entry and exit
 * animation, that clicks pass through it, and how it looks. The fixture builds the applications
 * controller at 1000×697 with one application bundle and one plain file in the virtual Mac, and
 * installs a coordinator whose enabled flag the tests switch. A TestClock holds every animation
 * until the test advances it. enter, leave and drop send synthetic events to the split view and
 * share one QMimeData, so drop delivers the URLs that the last enter set.
 */
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSplitter>
#include <QUrl>

#include "MainContentFakes.h"
#include "shell/ApplicationsVC.h"
#include "shell/DropAppToUninstallView.h"
#include "ui-kit/ViewMasks.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

// A little past the overlay's animations.
constexpr double kPastAnimation = DropAppToUninstallView::animationDurationv + 0.01;

// Adds only a switchable enabled state; the recording base keeps the uninstall requests the tests
// check.
struct SwitchableCoordinator : RecordingDragAndDropCoordinator {
    bool enabled = true;
    bool isEnabled() const override { return enabled; }
};

// The drop overlay of the main content, driven by synthetic drags on the
// widget that holds the list and the right-hand panel.
class DropOverlayTest : public MainContentTest {
protected:
    DropOverlayTest() {
        ShellServices::shared().dragAndDrop = coordinator;
        m_bundle.root().mkdir("/Applications/Editor.app/Contents");
        m_bundle.root().write("/Users/tester/Notes.txt", "notes");
        // The same size that Look grabs its image at.
        controller.view()->resize(1000, 697);
    }

    bool enter(const std::vector<std::string>& logical) {
        QList<QUrl> urls;
        for (const auto& path : logical) urls << QUrl::fromLocalFile(QString::fromStdString(m_bundle.root().phys(path)));
        mime.setUrls(urls);
        QDragEnterEvent event(QPoint(100, 200), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Ignored first so the result reflects only the split view's handler.
        event.ignore();
        QApplication::sendEvent(controller.m_splitView, &event);
        return event.isAccepted();
    }
    void leave() {
        QDragLeaveEvent event;
        QApplication::sendEvent(controller.m_splitView, &event);
    }
    void drop() {
        QDropEvent event(QPointF(100, 200), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(controller.m_splitView, &event);
    }
    // Returns the current overlay; one fading out after a leave is no longer returned, though it
    // lives on until its animation ends.
    DropAppToUninstallViewInner* overlay() const { return controller.dropView()->dragView(); }

    TestClock clock;
    QMimeData mime;
    std::shared_ptr<SwitchableCoordinator> coordinator = std::make_shared<SwitchableCoordinator>();
    ApplicationsVC controller;
};

TEST_F(DropOverlayTest, OnlyAnAcceptedDragShowsTheOverlayAndItGoesWhenTheDragLeavesOrDrops) {
    DropAppToUninstallView* view = controller.dropView();
    ASSERT_NE(view, nullptr);
    // The drop view covers exactly the split view.
    EXPECT_EQ(view->geometry(), controller.m_splitView->geometry());

    // Refused by the model, or while drops are disabled: nothing shows.
    EXPECT_FALSE(enter({"/Applications/Editor.app", "/Users/tester/Notes.txt"}));
    EXPECT_EQ(overlay(), nullptr);
    coordinator->enabled = false;
    EXPECT_FALSE(enter({"/Applications/Editor.app"}));
    EXPECT_EQ(overlay(), nullptr);
    coordinator->enabled = true;

    EXPECT_TRUE(enter({"/Applications/Editor.app"}));
    // QPointer turns null once the widget is deleted, which is how the test sees the fading
    // overlay go.
    QPointer<DropAppToUninstallViewInner> first = overlay();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isHidden());
    leave();
    EXPECT_EQ(overlay(), nullptr);
    // It fades out and goes; a drag entering meanwhile gets a new one.
    EXPECT_TRUE(enter({"/Applications/Editor.app"}));
    ASSERT_NE(overlay(), nullptr);
    // A drag entering during the fade gets a new overlay; the fading one is not reused.
    EXPECT_NE(overlay(), first.data());
    clock.advance(kPastAnimation);
    EXPECT_TRUE(first.isNull());

    drop();
    // Dropping removes the overlay and passes the path inside the virtual Mac to the coordinator.
    EXPECT_EQ(overlay(), nullptr);
    ASSERT_EQ(coordinator->uninstallRequests.size(), 1u);
    EXPECT_EQ(coordinator->uninstallRequests[0], std::vector<std::string>{"/Applications/Editor.app"});
}

// The drop view lies over the split view at every size of the content, by
// its masks alone: also after a resize while the content was not yet shown,
// which is how a window first lays its content out.
TEST_F(DropOverlayTest, TheDropViewFollowsEveryChangeOfTheContentSize) {
    DropAppToUninstallView* view = controller.dropView();
    ASSERT_NE(view, nullptr);
    // Only width and height autoresizing keep the drop view on the split view; its geometry is
    // never set again by hand.
    EXPECT_EQ(autoresizingMask(view), uint32_t(kViewWidthSizable | kViewHeightSizable));
    QWidget* content = controller.view();
    // The first resize comes before the first show, as in a window's first layout.
    ASSERT_FALSE(content->isVisible());
    content->resize(1200, 800);
    content->show();
    EXPECT_EQ(view->geometry(), controller.m_splitView->geometry());
    for (QSize size : {QSize(900, 600), QSize(1400, 900)}) {
        content->resize(size);
        // The width in the message tells which size failed.
        EXPECT_EQ(view->geometry(), controller.m_splitView->geometry()) << size.width();
    }
}

TEST_F(DropOverlayTest, AnOnboardingOverlayKeepsTheDropOverlayAwayButTheDropIsTaken) {
    controller.showHowToUseAppOverlay();
    ASSERT_TRUE(controller.isOverlayVisible());
    EXPECT_TRUE(enter({"/Applications/Editor.app"}));
    // While the onboarding overlay shows, the drag is still accepted but no drop overlay appears.
    EXPECT_EQ(overlay(), nullptr);
    drop();
    // The drop itself still reaches the coordinator.
    EXPECT_EQ(coordinator->uninstallRequests.size(), 1u);
}

TEST_F(DropOverlayTest, TheOverlaySettlesFromTwoPercentLargerAndOffsetAndLeavesTheSameWay) {
    ASSERT_TRUE(enter({"/Applications/Editor.app"}));
    QPointer<DropAppToUninstallViewInner> shown = overlay();
    const QSize size = controller.dropView()->size();
    const QRect rest = controller.dropView()->rect();
    // At the start the overlay sits 1% of the width to the left and 1% of the height down; for a
    // 1000×700 view that is an offset of (-10, 7).
    EXPECT_EQ(shown->geometry(), rest.translated(QPointF(-0.01 * size.width(), 0.01 * size.height()).toPoint()));
    // At the start: 2 % larger, 1 % of its size to the left and downward, transparent.
    EXPECT_NEAR(WidgetAnimations::presentedScale(shown), 1.02, 1e-9);
    EXPECT_NEAR(WidgetAnimations::presentedTranslation(shown).x(), -0.01 * size.width(), 1e-9);
    EXPECT_NEAR(WidgetAnimations::presentedTranslation(shown).y(), 0.01 * size.height(), 1e-9);
    EXPECT_NEAR(WidgetAnimations::presentedOpacity(shown), 0, 1e-9);
    clock.advance(kPastAnimation);
    EXPECT_NEAR(WidgetAnimations::presentedScale(shown), 1, 1e-9);
    EXPECT_EQ(WidgetAnimations::presentedTranslation(shown), QPointF());
    EXPECT_NEAR(WidgetAnimations::presentedOpacity(shown), 1, 1e-9);
    EXPECT_EQ(shown->geometry(), rest);

    leave();
    // At 99% of the exit it is nearly back at the start values, so the tolerances are looser than
    // for the settled state.
    clock.advance(DropAppToUninstallView::animationDurationv * 0.99);
    ASSERT_FALSE(shown.isNull());
    EXPECT_NEAR(WidgetAnimations::presentedScale(shown), 1.02, 1e-3);
    EXPECT_NEAR(WidgetAnimations::presentedTranslation(shown).x(), -0.01 * size.width(), 0.2);
    clock.advance(kPastAnimation);
    // Once the exit animation ends the overlay is deleted.
    EXPECT_TRUE(shown.isNull());
}

TEST_F(DropOverlayTest, ClicksReachTheListBeneathTheOverlay) {
    ASSERT_TRUE(enter({"/Applications/Editor.app"}));
    clock.advance(kPastAnimation);
    QWidget* root = controller.view();
    root->show();
    QWidget* listView = list->view();
    // The centre of the list, mapped into the root's coordinates.
    const QPoint inList = listView->mapTo(root, listView->rect().center());
    // Mouse events go to the widget that this finds.
    EXPECT_EQ(root->childAt(inList), listView);
    root->hide();
}

TEST_F(DropOverlayTest, Look) {
    QWidget* root = controller.view();
    root->show();
    ASSERT_TRUE(enter({"/Applications/Editor.app"}));
    clock.advance(kPastAnimation);
    const QImage image = grabAt(*root, QSize(1000, 697), "DropOverlay");
    // The middle of the list pane is dimmed.
    const QColor middle = image.pixelColor(image.width() / 2, image.height() / 3);
    // Sampled at half the width and a third of the height; a lightness below 200 shows the dimming
    // drawn over the list.
    EXPECT_LT(middle.lightness(), 200);
    root->hide();
}

}  // namespace
