// The multi-slide overlay: the dots' layout, clicks and keys, the close
// button, and one slide on screen at a time.
#include <QMouseEvent>
#include <memory>

#include "OnboardingFixture.h"
#include "onboarding/MultitabOverlayVC.h"
#include "ui-kit/UIAccessibilityID.h"

namespace {

class MultitabTest : public OnboardingTest {
protected:
    // The slide views are stored before the list moves into the overlay, which then owns the
    // slides. The stored pointers stay usable only while that overlay lives.
    std::unique_ptr<MultitabOverlayVC> makeOverlay(int slides) {
        std::vector<std::unique_ptr<OverlayVC>> list;
        for (int i = 0; i < slides; ++i) {
            list.push_back(std::make_unique<OverlayVC>());
            slideViews.push_back(list.back()->view());
        }
        auto overlay = std::make_unique<MultitabOverlayVC>(std::move(list));
        overlay->setDelegate(&delegate);
        return overlay;
    }
    // The index of the one slide on screen (-1 for none, -2 for several).
    int shownSlide(const MultitabOverlayVC& overlay) const {
        int shown = -1;
        for (size_t i = 0; i < overlay.subControllers().size(); ++i)
            if (overlay.subControllers()[i]->isVisibleForUser()) shown = shown == -1 ? int(i) : -2;
        return shown;
    }
    static void click(QWidget* control, QPointF macPoint, Qt::MouseButton button = Qt::LeftButton) {
        // This turns a point measured up from the bottom into Qt's y, measured down from the top:
        // height - y. Only a press is sent, with no release.
        const QPointF qt(macPoint.x(), control->height() - macPoint.y());
        QMouseEvent press(QEvent::MouseButtonPress, qt, control->mapToGlobal(qt), button, button, Qt::NoModifier);
        QApplication::sendEvent(control, &press);
    }

    RecordingOverlayDelegate delegate;
    std::vector<OverlayView*> slideViews;
};

TEST_F(MultitabTest, EightSlidesInAThousandPointOverlayCentreTheirPillOnTheBottomEdge) {
    std::unique_ptr<QWidget> window(makeHost(QSize(1000, 600), QColor(40, 44, 52)));
    window->show();
    auto overlay = makeOverlay(8);
    overlay->showOverlayOnViewAnimated(window.get(), false);
    DotsSwitcherControl* dots = overlay->multitabView()->dotsSwitcher();
    ASSERT_TRUE(dots->progressRect);
    // The pill is centred on the bottom edge: (1000 - 172) / 2 = 414. It holds eight 12-point
    // dots, 20 apart (424 to 564), with 10 points on each side: 10 + 140 + 12 + 10 = 172.
    EXPECT_EQ(*dots->progressRect, QRectF(414, 0, 172, 32));
    ASSERT_EQ(dots->dotsPathsRectsArray->size(), 8u);
    EXPECT_EQ(dots->dotsPathsRectsArray->front(), QRectF(424, 10, 12, 12));
    EXPECT_EQ(dots->dotsPathsRectsArray->back(), QRectF(564, 10, 12, 12));
    // Close button 10 from the top-right corner, hint 10 from the bottom-left.
    ASSERT_NE(dots->closeButton(), nullptr);
    EXPECT_EQ(dots->closeButton()->objectName().toStdString(), UIAccessibilityID::buttonCloseOverlay);
    // QRect's right and bottom are inclusive, so 989 is 1000 - 1 - 10, and 589 in the next check
    // is 600 - 1 - 10.
    EXPECT_EQ(dots->closeButton()->geometry().topRight(), QPoint(989, 10));
    EXPECT_EQ(dots->hintLabel()->geometry().bottomLeft(), QPoint(10, 589));
    // The hint must end at least 10 points before the pill starts.
    EXPECT_LE(dots->hintLabel()->geometry().right(), 414 - 10);
    grabAt(*window, QSize(1000, 600), "MultitabDots");

    window->resize(700, 500);
    platform::drainMainQueue();
    // After the resize the pill is centred again: (700 - 172) / 2 = 264.
    EXPECT_EQ(*dots->progressRect, QRectF(264, 0, 172, 32));
    EXPECT_EQ(dots->closeButton()->geometry().topRight(), QPoint(689, 10));
    EXPECT_EQ(dots->hintLabel()->geometry().bottomLeft(), QPoint(10, 489));
    EXPECT_LE(dots->hintLabel()->geometry().right(), 264 - 10);
    overlay->setDelegate(nullptr);
}

TEST_F(MultitabTest, ClicksOnTheDotsSelectAndClicksElsewhereGoForward) {
    std::unique_ptr<QWidget> window(makeHost(QSize(1000, 600), Qt::white));
    window->show();
    auto overlay = makeOverlay(8);
    overlay->showOverlayOnViewAnimated(window.get(), false);
    overlay->showCurrentSlide();
    DotsSwitcherControl* dots = overlay->multitabView()->dotsSwitcher();
    struct Case {
        QPointF at;
        int64_t before, after;
        bool finished;
    };
    // Each dot owns a 20-point band from 4 left of it: the third ends at 476,
    // the fourth starts at 484, and halfway, 480, belongs to the fourth.
    const std::vector<Case> cases = {
        {{480, 16}, 0, 3, false}, {{479, 16}, 0, 2, false}, {{415, 16}, 5, 0, false}, {{585, 16}, 2, 7, false},
        {{430, 16}, 0, 0, false}, {{500, 300}, 2, 3, false}, {{500, 300}, 7, 7, true},
        {{200, 5}, 4, 5, false},
    };
    for (const auto& c : cases) {
        dots->selectedIndex = c.before;
        // The index is set directly, so showCurrentSlide is needed to put the matching slide on
        // screen.
        overlay->showCurrentSlide();
        delegate.events.clear();
        click(dots, c.at);
        EXPECT_EQ(dots->selectedIndex, c.after) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(overlay->isVisibleForUser(), !c.finished);
        if (!c.finished) EXPECT_EQ(shownSlide(*overlay), int(c.after));
        EXPECT_EQ(delegate.events, c.finished ? std::vector<std::string>{"wasClosed"} : std::vector<std::string>{});
        // After a case closes the overlay, it is shown again so the next case starts with an
        // overlay on screen.
        if (c.finished) overlay->showOverlayOnViewAnimated(window.get(), false);
    }
    // Right clicks change nothing.
    dots->selectedIndex = 1;
    // A right press, even outside the pill, neither moves the index nor closes anything.
    click(dots, {500, 300}, Qt::RightButton);
    EXPECT_EQ(dots->selectedIndex, 1);
    overlay->setDelegate(nullptr);
}

TEST_F(MultitabTest, KeysOnTheCurrentSlideMoveBetweenSlidesAndCloseTheWholeOverlay) {
    std::unique_ptr<QWidget> window(makeHost(QSize(800, 500), Qt::white));
    window->show();
    auto overlay = makeOverlay(8);
    overlay->showOverlayOnView(window.get());
    // The non-animated call tells the delegate "willBeShown" only on a later turn. Draining the
    // queue and then clearing the events keeps that message out of the checks below.
    platform::drainMainQueue();
    delegate.events.clear();
    EXPECT_EQ(shownSlide(*overlay), 0);
    EXPECT_EQ(slideViews[0]->parentWidget(), overlay->view());
    // The slide is the focus; keys go on from it to the multi-slide view.
    EXPECT_EQ(window->focusWidget(), slideViews[0]);
    struct Step {
        int key;
        QString text;
        int shown;
    };
    // Left on the first slide stays there. Right, Return and Space each go one slide forward, and
    // Left goes one back.
    const std::vector<Step> steps = {
        {Qt::Key_Left, "", 0},     {Qt::Key_Right, "", 1},   {Qt::Key_Return, "\r", 2},
        {Qt::Key_Space, " ", 3},   {Qt::Key_Left, "", 2},    {Qt::Key_Return, "\r", 3},
    };
    for (const auto& s : steps) {
        sendKey(window->focusWidget(), s.key, s.text);
        EXPECT_EQ(shownSlide(*overlay), s.shown) << s.key;
        EXPECT_TRUE(overlay->isVisibleForUser());
    }
    EXPECT_TRUE(delegate.events.empty());
    // Escape on a slide closes the whole overlay, not just that slide, and the delegate is told
    // once.
    sendKey(window->focusWidget(), Qt::Key_Escape, "\x1b");
    EXPECT_EQ(delegate.events, std::vector<std::string>{"wasClosed"});
    EXPECT_FALSE(overlay->isVisibleForUser());

    // Shown again, it starts where it was closed; from the last slide Return closes.
    overlay->multitabView()->dotsSwitcher()->selectedIndex = 7;
    overlay->showOverlayOnViewAnimated(window.get(), false);
    overlay->showCurrentSlide();
    delegate.events.clear();
    // Return on slide 7, the last, closes the overlay instead of moving on.
    sendKey(window->focusWidget(), Qt::Key_Return, "\r");
    EXPECT_EQ(delegate.events, std::vector<std::string>{"wasClosed"});
    overlay->showFirstSlide();
    // showFirstSlide puts the index back to 0.
    EXPECT_EQ(overlay->multitabView()->dotsSwitcher()->selectedIndex, 0);
    overlay->setDelegate(nullptr);
}

TEST_F(MultitabTest, TheCloseButtonAndTheCloseNotificationCloseTheOverlayAndItsSlides) {
    std::unique_ptr<QWidget> window(makeHost(QSize(800, 500), Qt::white));
    auto overlay = makeOverlay(3);
    overlay->showOverlayOnViewAnimated(window.get(), false);
    overlay->showCurrentSlide();
    // The close button closes the overlay, and the delegate hears one "wasClosed".
    overlay->multitabView()->dotsSwitcher()->closeButton()->click();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"wasClosed"});
    EXPECT_FALSE(overlay->isVisibleForUser());

    overlay->showOverlayOnViewAnimated(window.get(), false);
    overlay->showCurrentSlide();
    delegate.events.clear();
    OverlayVC::postCloseOverlayNotification();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"wasClosed"});
    // After the notification no slide is visible: the helper gives -1, not a leftover slide.
    EXPECT_EQ(shownSlide(*overlay), -1);
    overlay->setDelegate(nullptr);
}

}  // namespace
