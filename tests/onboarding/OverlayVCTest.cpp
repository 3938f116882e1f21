// The overlay controller and view: the dim layer with its frame and holes,
// the keys, the close notification, the fade and the window's resize.
#include <QWheelEvent>
#include <memory>

#include "OnboardingFixture.h"
#include "TestClock.h"
#include "onboarding/OverlayVC.h"
#include "ui-kit/WidgetAnimations.h"

namespace {


// The dim colour (28, 31, 37 at 0.6) over an opaque colour.
QColor dimmed(QColor under) {
    // Each channel is 0.6 of the dim colour plus 0.4 of the colour below, rounded. For the host
    // (250, 240, 200) used below: red 16.8 + 100 = 116.8 gives 117, green gives 115 and blue gives
    // 102.
    auto mix = [](int dim, int below) { return int(std::lround(dim * 0.6 + below * 0.4)); };
    return QColor(mix(28, under.red()), mix(31, under.green()), mix(37, under.blue()));
}

class OverlayTest : public OnboardingTest {};

// Counts its key-frame resets and stores one hole over a control.
struct HoleOverlay : OverlayVC {
    QWidget* control = nullptr;
    int resets = 0;
    // The base reset runs first. Then the count goes up and the control's rectangle is stored, so
    // each reset adds exactly one to the count.
    void _resetOverlayKeyFrames() override {
        OverlayVC::_resetOverlayKeyFrames();
        ++resets;
        setViewRectForKey(control, "control");
    }
};

TEST_F(OverlayTest, TheLayerDimsTheHostDrawsItsFrameAndCutsSoftRoundedHoles) {
    const QColor host(250, 240, 200);
    std::unique_ptr<QWidget> window(makeHost(QSize(400, 300), host));
    OverlayVC overlay;
    overlay.showOverlayOnViewAnimated(window.get(), false);
    // One hole in the middle, one for a control 2 points from the left edge.
    overlay.setRectForKey(QRectF(150, 100, 100, 50), "middle");
    overlay.setRectForKey(QRectF(2, 20, 60, 30), "edge");
    const QImage image = grabAt(*window, QSize(400, 300), "OverlayHoles");

    EXPECT_TRUE(near(pixelAt(image, 300, 40), dimmed(host)));
    // The 2-point white frame just inside the edge.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{1, 150}, {399, 150}, {200, 0}, {200, 298}})
        EXPECT_TRUE(near(pixelAt(image, x, y), Qt::white, 8)) << x << "," << y;
    // At x 5, just inside the 2-point frame, the layer is plain dim again.
    EXPECT_TRUE(near(pixelAt(image, 5, 150), dimmed(host)));

    // The middle hole: grown by 6 (x 144 to 256, Qt y 144 to 206), clear
    // inside, fading over 5 points at its edge.
    EXPECT_TRUE(near(pixelAt(image, 200, 175), host));
    EXPECT_TRUE(near(pixelAt(image, 150, 175), host));
    // 150 is the rectangle's own edge and is already clear. 142 lies outside the grown edge at 144
    // and is fully dim.
    EXPECT_TRUE(near(pixelAt(image, 142, 175), dimmed(host)));
    const QColor soft = pixelAt(image, 146, 175);
    // Within the fade, blue lies clearly between the dim value (102) and the host's (200), at
    // least 20 from each.
    EXPECT_GT(soft.blue(), dimmed(host).blue() + 20);
    EXPECT_LT(soft.blue(), host.blue() - 20);
    // The edge hole starts 5 points in, not at the frame.
    EXPECT_TRUE(near(pixelAt(image, 4, 260), dimmed(host)));
    EXPECT_TRUE(near(pixelAt(image, 12, 260), host));
    EXPECT_TRUE(near(pixelAt(image, 40, 260), host));
}

TEST_F(OverlayTest, SafeRectanglesKeepTheDistanceFromEveryEdgeAndOnlyShorten) {
    struct Case {
        QRectF rect;
        QSizeF view;
        QRectF safe;
    };
    // Edges that are too close move in to 5, and the far side stays put where possible. Left: x -4
    // becomes 5 and the width 62 drops to 53, so the right side stays at 58. Top: 280 + 20 passes
    // 295, so the height drops to 15. Widths never go below 0, and a zero view size turns the
    // whole step off.
    const std::vector<Case> cases = {
        {{-4, 94, 62, 32}, {400, 300}, {5, 94, 53, 32}},        // left edge
        {{10, 2, 50, 20}, {400, 300}, {10, 5, 50, 17}},         // bottom edge
        {{10, 280, 50, 20}, {400, 300}, {10, 280, 50, 15}},     // top: shortened, not moved
        {{380, 10, 50, 20}, {400, 300}, {380, 10, 15, 20}},     // right: shortened, not moved
        {{5, 5, 390, 290}, {400, 300}, {5, 5, 390, 290}},       // exactly 5 from every edge
        {{500, 10, 50, 20}, {400, 300}, {500, 10, 0, 20}},      // wholly outside: nothing left
        {{-20, -20, 10, 10}, {400, 300}, {5, 5, 0, 0}},
        {{-20, -20, 10, 10}, {0, 0}, {-20, -20, 10, 10}},       // no size: unchanged
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverlayView::safeRectWithRectViewSizeMinOffsetFromBorders(c.rect, c.view, 5), c.safe) << c.rect.x();
}

TEST_F(OverlayTest, ReturnEscapeSpaceAndRightCloseButRepeatsAndOtherKeysDoNothing) {
    struct Case {
        int key;
        QString text;
        bool repeat;
        bool closes;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Return, "\r", false, true},    {Qt::Key_Escape, "\x1b", false, true},
        {Qt::Key_Space, " ", false, true},      {Qt::Key_Right, "", false, true},
        {Qt::Key_Left, "", false, false},       {Qt::Key_A, "a", false, false},
        {Qt::Key_Return, "\r", true, false},    {Qt::Key_A, "ab", false, false},
    };
    std::unique_ptr<QWidget> window(makeHost(QSize(200, 100), Qt::white));
    // Each case gets a fresh overlay, so a close in one case cannot affect the next.
    for (const auto& c : cases) {
        OverlayVC overlay;
        RecordingOverlayDelegate delegate;
        overlay.setDelegate(&delegate);
        overlay.showOverlayOnViewAnimated(window.get(), false);
        sendKey(overlay.view(), c.key, c.text, c.repeat);
        // Return, Escape, Space and Right close. Left, an unhandled key, an auto-repeated Return
        // and a key with two characters of text do nothing.
        EXPECT_EQ(delegate.events.size(), c.closes ? 1u : 0u) << c.key << " " << c.text.toStdString();
        EXPECT_EQ(overlay.isVisibleForUser(), !c.closes);
        // Closing also takes the view out of the host.
        EXPECT_EQ(overlay.view()->parentWidget() == window.get(), !c.closes);
        overlay.setDelegate(nullptr);
    }
}

// A parent that records the keys that reach it.
struct KeyRecorder : QWidget {
    std::vector<int> keys;
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

TEST_F(OverlayTest, WithKeyHandlingOffReturnGoesOnToTheParentAndWheelsStopAtTheOverlay) {
    KeyRecorder window;
    window.resize(200, 100);
    OverlayVC overlay;
    RecordingOverlayDelegate delegate;
    overlay.setDelegate(&delegate);
    overlay.showOverlayOnViewAnimated(&window, false);
    overlay.view()->shouldKeyEventsBeHandled = false;
    // With handling off, Return goes on to the parent widget, and the delegate is not told
    // anything.
    sendKey(overlay.view(), Qt::Key_Return, "\r");
    EXPECT_EQ(window.keys, std::vector<int>{Qt::Key_Return});
    EXPECT_TRUE(delegate.events.empty());

    QWheelEvent wheel(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(overlay.view(), &wheel);
    // The wheel event ends at the overlay accepted, so it is not handed on to the parent.
    EXPECT_TRUE(wheel.isAccepted());
    overlay.setDelegate(nullptr);
}

TEST_F(OverlayTest, OneCloseNotificationClosesEveryOverlayAndTellsEachDelegateShownOrNot) {
    std::unique_ptr<QWidget> window(makeHost(QSize(200, 100), Qt::white));
    OverlayVC shown, hidden;
    RecordingOverlayDelegate shownDelegate, hiddenDelegate;
    shown.setDelegate(&shownDelegate);
    hidden.setDelegate(&hiddenDelegate);
    shown.showOverlayOnViewAnimated(window.get(), false);
    // The notification is static and reaches every overlay. The one that was never shown is closed
    // too, and its delegate still hears "wasClosed".
    OverlayVC::postCloseOverlayNotification();
    EXPECT_EQ(shownDelegate.events, std::vector<std::string>{"wasClosed"});
    EXPECT_EQ(hiddenDelegate.events, std::vector<std::string>{"wasClosed"});
    EXPECT_FALSE(shown.isVisibleForUser());
    EXPECT_EQ(shown.view()->parentWidget(), nullptr);
    // Still alive and shown again with the same view.
    OverlayView* view = shown.view();
    // A closed overlay keeps its view, and the same view goes back into the host when shown again.
    shown.showOverlayOnViewAnimated(window.get(), false);
    EXPECT_EQ(shown.view(), view);
    EXPECT_EQ(view->parentWidget(), window.get());
    shown.setDelegate(nullptr);
    hidden.setDelegate(nullptr);
}

TEST_F(OverlayTest, TheFadeTellsTheDelegateOnTheNextTurnAndEndsAtHalfASecond) {
    TestClock clock;
    std::unique_ptr<QWidget> window(makeHost(QSize(200, 100), Qt::white));
    OverlayVC overlay;
    RecordingOverlayDelegate delegate;
    overlay.setDelegate(&delegate);
    overlay.showOverlayOnView(window.get());
    EXPECT_TRUE(overlay.isVisibleForUser());
    EXPECT_TRUE(delegate.events.empty());
    // The animated show starts at opacity 0, and the delegate is told only after the queue drains.
    EXPECT_EQ(WidgetAnimations::presentedOpacity(overlay.view()), 0.0);
    platform::drainMainQueue();
    EXPECT_EQ(delegate.events, std::vector<std::string>{"willBeShown"});
    clock.advance(0.25);
    // Halfway through the 0.5 s fade the opacity is about 0.5, within 0.05.
    EXPECT_NEAR(WidgetAnimations::presentedOpacity(overlay.view()), 0.5, 0.05);
    clock.advance(0.25);
    EXPECT_EQ(WidgetAnimations::presentedOpacity(overlay.view()), 1.0);

    OverlayVC still;
    RecordingOverlayDelegate stillDelegate;
    still.setDelegate(&stillDelegate);
    still.showOverlayOnViewAnimated(window.get(), false);
    clock.advance(1);
    EXPECT_EQ(WidgetAnimations::presentedOpacity(still.view()), 1.0);
    // Without animation the opacity is 1 at once, and "willBeShown" never comes, even a second
    // later.
    EXPECT_TRUE(stillDelegate.events.empty());
    overlay.setDelegate(nullptr);
    still.setDelegate(nullptr);
}

TEST_F(OverlayTest, AResizeOfTheWindowRecomputesTheHolesAndTheLayerKeepsCoveringTheHost) {
    std::unique_ptr<QWidget> window(makeHost(QSize(400, 300), Qt::white));
    auto* control = new QWidget(window.get());
    control->setGeometry(20, 30, 100, 40);
    window->show();
    HoleOverlay overlay;
    overlay.control = control;
    overlay.showOverlayOnViewAnimated(window.get(), false);
    EXPECT_EQ(overlay.resets, 1);
    // The rectangle uses y measured up from the bottom: 300 - 30 - 40 = 230.
    EXPECT_EQ(overlay.view()->rectForKey("control"), QRectF(20, 230, 100, 40));

    control->setGeometry(50, 100, 100, 40);
    window->resize(600, 500);
    // The view follows the host's size at once, but the key frames are reset only after the queue
    // drains.
    EXPECT_EQ(overlay.view()->geometry(), QRect(0, 0, 600, 500));
    platform::drainMainQueue();
    EXPECT_EQ(overlay.resets, 2);
    // The new rectangle: 500 - 100 - 40 = 360.
    EXPECT_EQ(overlay.view()->rectForKey("control"), QRectF(50, 360, 100, 40));
    // Closed, it no longer follows the window.
    overlay.removeOverlayViewFromSuperview();
    window->resize(300, 200);
    platform::drainMainQueue();
    // Once removed from its host, the overlay is no longer reset by later resizes.
    EXPECT_EQ(overlay.resets, 2);
}

TEST_F(OverlayTest, AnEmptyRectangleOrAMissingViewLeavesTheKeysEarlierRectangle) {
    OverlayVC overlay;
    overlay.setRectForKey(QRectF(10, 10, 40, 20), "key");
    overlay.setRectForKey(QRectF(10, 10, 0, 20), "key");
    overlay.setRectForKey(QRectF(10, 10, 40, 0), "key");
    overlay.setViewRectForKey(nullptr, "key");
    // A zero width, a zero height or a null view each leave the key's earlier rectangle in place.
    EXPECT_EQ(overlay.view()->rectForKey("key"), QRectF(10, 10, 40, 20));
    // A key that was never set gives an empty rectangle.
    EXPECT_EQ(overlay.view()->rectForKey("none"), QRectF());
}

}  // namespace
