#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "QtTestApp.h"
#include "support/PointerMove.h"
#include "ui-kit/DraggableWindow.h"
#include "ui-kit/NSViewWindowDraggable.h"

namespace {

class CountingWindow : public DraggableWindow {
public:
    using DraggableWindow::DraggableWindow;
    int moves = 0;

protected:
    void startWindowMove() override { ++moves; }
};

class DraggableWindowTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
};

}  // namespace

// A frame is kept on the usable area of its screen as the window server
// keeps a window's title there: moved into it where it fits, shrunk to it
// where it is larger but not below the window's least size, and what even
// that least size leaves over hangs past the right and bottom edges.
TEST_F(DraggableWindowTest, FramesAreKeptOnTheAvailableArea) {
    DraggableWindow window;
    window.setMinimumSize(1000, 716);
    const QRect available(0, 25, 1440, 875);  // below a panel along the top
    struct Case {
        const char* what;
        QRect frame;
        QRect expected;
    };
    const Case cases[] = {
        {"fits: unchanged", {100, 50, 1000, 716}, {100, 50, 1000, 716}},
        {"exactly the area: unchanged", {0, 25, 1440, 875}, {0, 25, 1440, 875}},
        {"top above the area: moved down", {220, -13, 1000, 716}, {220, 25, 1000, 716}},
        {"bottom below the area: moved up", {220, 600, 1000, 716}, {220, 184, 1000, 716}},
        {"past the left edge: moved right", {-80, 50, 1000, 716}, {0, 50, 1000, 716}},
        {"past the right edge: moved left", {900, 50, 1000, 716}, {440, 50, 1000, 716}},
        {"taller: the area's height", {100, 0, 1000, 1000}, {100, 25, 1000, 875}},
        {"taller and low on the screen", {100, 300, 1000, 900}, {100, 25, 1000, 875}},
        {"wider and taller: the whole area", {-50, -50, 2000, 1200}, {0, 25, 1440, 875}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(window.constrainFrameRect(c.frame, available), c.expected);
    }
    // A screen smaller than the least size: the least size, from the area's top left.
    EXPECT_EQ(window.constrainFrameRect({183, -13, 1000, 716}, QRect(0, 0, 800, 600)), QRect(0, 0, 1000, 716));
    EXPECT_EQ(window.constrainFrameRect({0, 0, 800, 2000}, std::nullopt), QRect(0, 0, 800, 2000)) << "no screen";

    window.setWindowState(Qt::WindowFullScreen);
    EXPECT_TRUE(hasFullScreenMask(&window));
    EXPECT_EQ(window.constrainFrameRect({100, 0, 1000, 1000}, available), QRect(100, 0, 1000, 1000));
}

TEST_F(DraggableWindowTest, TheWindowSystemDrawsNoFrameWhateverTheMask) {
    DraggableWindow plain;
    EXPECT_TRUE(plain.isBorderless());
    EXPECT_EQ(plain.styleMask(), kWindowStyleMaskBorderless);
    EXPECT_TRUE(plain.windowFlags().testFlag(Qt::FramelessWindowHint));

    const uint64_t mainMask = kWindowStyleMaskTitled | kWindowStyleMaskMiniaturizable | kWindowStyleMaskFullSizeContentView;
    DraggableWindow titled(mainMask);
    EXPECT_FALSE(titled.isBorderless());
    EXPECT_EQ(titled.styleMask(), 0x8005u);
    EXPECT_TRUE(titled.windowFlags().testFlag(Qt::FramelessWindowHint));
    titled.setWindowState(Qt::WindowFullScreen);
    EXPECT_EQ(titled.styleMask(), 0x8005u | kWindowStyleMaskFullScreen);
}

// A window moves only while the pointer is dragged with the button held:
// the move is handed to the window system once the pointer has travelled
// the drag distance from a press the view under it allows. A press and a
// release at once (a quick tap) start nothing, whatever the pointer does
// next; a move handed over after the release would never end.
TEST_F(DraggableWindowTest, ADragMovesTheWindowWhereTheViewUnderItAllowsAndAClickNever) {
    CountingWindow window;
    window.resize(400, 300);
    auto* toolbar = new NSViewWindowDraggable(&window);
    toolbar->setGeometry(0, 0, 400, 40);
    auto* onToolbar = new QWidget(toolbar);  // a plain view inside it
    onToolbar->setGeometry(10, 5, 50, 30);
    auto* button = new QPushButton("Go", toolbar);
    button->setGeometry(300, 5, 60, 30);
    auto* bottomBar = new NSViewWindowNotDraggable(&window);
    bottomBar->setGeometry(0, 260, 400, 40);
    auto* onBottomBar = new QWidget(bottomBar);
    onBottomBar->setGeometry(10, 5, 50, 30);
    window.show();

    const int distance = QApplication::startDragDistance();
    struct Case {
        const char* what;
        QWidget* target;
        bool movable;
    };
    const Case cases[] = {
        {"the window's background", &window, true},
        {"the toolbar", toolbar, true},
        {"a plain view on the toolbar", onToolbar, true},
        {"a button takes its press", button, false},
        {"the bottom bar", bottomBar, false},
        {"a plain view on the bottom bar", onBottomBar, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QPoint at = c.target == &window ? QPoint(200, 150) : QPoint(2, 2);

        // A tap, then the pointer travels far without a button: no move.
        window.moves = 0;
        QTest::mousePress(c.target, Qt::LeftButton, {}, at);
        QTest::mouseRelease(c.target, Qt::LeftButton, {}, at);
        movePointer(c.target, at + QPoint(150, 80), Qt::NoButton);
        movePointer(c.target, at + QPoint(150, 80), Qt::LeftButton);  // a button held that no press here began
        EXPECT_EQ(window.moves, 0) << "a click moved the window";

        // A press, a jitter within the drag distance, the release: no move.
        QTest::mousePress(c.target, Qt::LeftButton, {}, at);
        movePointer(c.target, at + QPoint(distance - 1, 0), Qt::LeftButton);
        QTest::mouseRelease(c.target, Qt::LeftButton, {}, at + QPoint(distance - 1, 0));
        EXPECT_EQ(window.moves, 0) << "a move within the drag distance";

        // A press dragged past the distance: one move, where the view allows.
        QTest::mousePress(c.target, Qt::LeftButton, {}, at);
        movePointer(c.target, at + QPoint(0, distance), Qt::LeftButton);
        movePointer(c.target, at + QPoint(30, distance + 30), Qt::LeftButton);
        QTest::mouseRelease(c.target, Qt::LeftButton, {}, at + QPoint(30, distance + 30));
        EXPECT_EQ(window.moves, c.movable ? 1 : 0);

        // Another button's press never begins a move.
        window.moves = 0;
        QTest::mousePress(c.target, Qt::RightButton, {}, at);
        movePointer(c.target, at + QPoint(0, 2 * distance), Qt::RightButton);
        QTest::mouseRelease(c.target, Qt::RightButton, {}, at + QPoint(0, 2 * distance));
        EXPECT_EQ(window.moves, 0);
    }
}
