/*
 * Tests the drawing and placement helpers for plain Qt widgets. It covers a coloured view that
 * paints only the region it is asked to render, cursor tracking that turns on and off,
 * autoresizing mask bits and how children follow a resized container, mouse-over checks for a cell
 * inside a scrolled viewport, and Bezier paths that close when turned into a QPainterPath. Each
 * test builds its widgets only after the fixture has started the shared Qt application. The helper
 * drawn renders onto a transparent image, so any pixel the view leaves alone reads alpha 0.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <functional>

#include "QtTestApp.h"
#include "ScrolledCell.h"
#include "ui-kit/BezierPath.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/CursorAssociatedColorView.h"
#include "ui-kit/ViewMasks.h"
#include "ui-kit/ViewMouseOver.h"

namespace {

class DrawingViewsTest : public ::testing::Test {
protected:
    // Qt needs a QApplication before any QWidget is built, so the application is started here,
    // ahead of each test body.
    void SetUp() override { qtTestApp(); }
};

// What `view` draws inside `region`, on a transparent picture.
QImage drawn(QWidget& view, const QRegion& region) {
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A target offset equal to the region's top-left lands each rendered pixel at its own view
    // coordinate, so the checks can read the image in view coordinates. The empty RenderFlags
    // leave out the background and children, so only the view's own painting shows.
    view.render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
    return image;
}

}  // namespace

TEST_F(DrawingViewsTest, ColoredViewFillsExactlyTheRectangleItIsAskedToDraw) {
    ColoredView view;
    view.resize(60, 40);
    // With no colour set the centre (30, 20) stays transparent, which shows the view paints
    // nothing by default.
    EXPECT_EQ(drawn(view, QRegion(view.rect())).pixelColor(30, 20).alpha(), 0) << "no colour: nothing drawn";

    view.setBackgoundColor(Color::fromRgb255(200, 30, 40));
    // grab renders the whole 60x40 view, so (0, 0) and (59, 39) are its first and last pixels.
    const QImage whole = view.grab().toImage();
    EXPECT_EQ(whole.pixelColor(0, 0), QColor(200, 30, 40));
    EXPECT_EQ(whole.pixelColor(59, 39), QColor(200, 30, 40));

    // QRegion(10, 5, 20, 15) spans x 10..29 and y 5..19. The checks below read both inner corners
    // and then the pixels just outside it, at x 9, x 30 and y 20.
    const QImage part = drawn(view, QRegion(10, 5, 20, 15));
    EXPECT_EQ(part.pixelColor(10, 5), QColor(200, 30, 40));
    EXPECT_EQ(part.pixelColor(29, 19), QColor(200, 30, 40));
    EXPECT_EQ(part.pixelColor(9, 5).alpha(), 0);
    EXPECT_EQ(part.pixelColor(30, 19).alpha(), 0);
    EXPECT_EQ(part.pixelColor(29, 20).alpha(), 0);
}

TEST_F(DrawingViewsTest, CursorTrackingSwitchedOnTwiceIsOneTracking) {
    CursorAssociatedColorView view;
    EXPECT_TRUE(view.pointingHandCursorEnabled());
    view.setAssociatedCursor(Qt::PointingHandCursor);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);

    // The view already starts enabled, so this second enable must not stack: the single disable on
    // the next line still has to end the tracking.
    view.setPointingHandCursorEnabled(true);
    view.setPointingHandCursorEnabled(false);  // one switch off ends it
    EXPECT_FALSE(view.pointingHandCursorEnabled());
    EXPECT_NE(view.cursor().shape(), Qt::PointingHandCursor);
    view.setPointingHandCursorEnabled(false);
    EXPECT_FALSE(view.pointingHandCursorEnabled());
    view.setPointingHandCursorEnabled(true);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(DrawingViewsTest, FixingOnePartTouchesOnlyItsBit) {
    QWidget container;
    auto* view = new QWidget(&container);
    struct Case {
        const char* what;
        std::function<void(QWidget*, bool)> fix;
        uint32_t bit;
    };
    const Case cases[] = {
        {"left edge", fixLeftEdge, kViewMinXMargin},   {"width", fixWidth, kViewWidthSizable},
        {"right edge", fixRightEdge, kViewMaxXMargin}, {"bottom edge", fixBottomEdge, kViewMinYMargin},
        {"height", fixHeight, kViewHeightSizable},     {"top edge", fixTopEdge, kViewMaxYMargin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 63 has all six mask bits set, so each case starts with every part flexible. Fixing a
        // part clears exactly its bit, and unfixing it restores 63.
        setAutoresizingMask(view, 63);
        c.fix(view, true);
        EXPECT_EQ(autoresizingMask(view), 63u & ~c.bit);
        c.fix(view, false);
        EXPECT_EQ(autoresizingMask(view), 63u);
    }
    // applyAllMasks leaves only the width and height bits set and clears all four margin bits,
    // whatever the mask was before.
    applyAllMasks(view);
    EXPECT_EQ(autoresizingMask(view), uint32_t(kViewWidthSizable | kViewHeightSizable));
}

TEST_F(DrawingViewsTest, ChildrenFollowTheirContainerByTheirBits) {
    QWidget container;
    container.resize(300, 200);
    auto* filling = new QWidget(&container);
    filling->setGeometry(10, 20, 100, 50);
    applyAllMasks(filling);
    auto* pinned = new QWidget(&container);  // no flexible part: keeps left edge and bottom distance
    pinned->setGeometry(10, 150, 40, 30);
    setAutoresizingMask(pinned, kViewNotSizable);
    auto* rightAligned = new QWidget(&container);
    rightAligned->setGeometry(250, 10, 40, 30);
    setAutoresizingMask(rightAligned, kViewMinXMargin | kViewMinYMargin);
    // The container is shown before it is resized, so its children see the resize while visible.
    // The hidden case is covered by the next test.
    container.show();

    // The container grows by 100 x 60. filling keeps its origin and grows from 100x50 to 200x110.
    // rightAligned's flexible left margin takes the 100, so x moves from 250 to 350, and its
    // flexible bottom margin takes the 60, so y stays at 10.
    container.resize(400, 260);
    EXPECT_EQ(filling->geometry(), QRect(10, 20, 200, 110));
    EXPECT_EQ(pinned->geometry(), QRect(10, 150, 40, 30)) << "without bits nothing follows";
    EXPECT_EQ(rightAligned->geometry(), QRect(350, 10, 40, 30));
}

// A window lays its content out before showing it, while the content is
// hidden: the size change then arrives without its old size. A view the
// masks alone place still follows it; one placed again since is left where
// it was put.
TEST_F(DrawingViewsTest, AResizeWhileTheContainerIsHiddenIsFollowedOnShowing) {
    QWidget container;
    container.resize(300, 200);
    auto* filling = new QWidget(&container);
    filling->setGeometry(10, 20, 100, 50);
    applyAllMasks(filling);
    auto* placed = new QWidget(&container);
    placed->setGeometry(0, 0, 300, 200);
    applyAllMasks(placed);
    container.resize(350, 230);
    container.resize(400, 260);
    // placed is set to its final size after the hidden resizes. On showing it must stay at 400x260
    // and not grow by another 100 x 60. filling goes straight from the 300x200 layout to 200x110,
    // as if the middle 350x230 step had never happened.
    placed->setGeometry(0, 0, 400, 260);
    container.show();
    EXPECT_EQ(filling->geometry(), QRect(10, 20, 200, 110));
    EXPECT_EQ(placed->geometry(), QRect(0, 0, 400, 260));
    container.resize(300, 200);
    // Once shown, shrinking back to 300x200 returns filling to its first size of 100x50.
    EXPECT_EQ(filling->geometry(), QRect(10, 20, 100, 50));
}

TEST_F(DrawingViewsTest, ACellScrolledOutOfItsViewportIsNotHovered) {
    ScrolledCell<QWidget> list(300);
    QWidget* cell = list.cell;

    const QPoint cellCentre = cell->mapToGlobal(QPoint(100, 20));
    // The bounds check looks only at the cell's own rectangle. isMouseOverView also requires the
    // point to be in the part of the cell its viewport shows, and at first that part is not
    // visible.
    EXPECT_TRUE(isMouseOverViewBounds(cell, cellCentre));
    EXPECT_FALSE(isMouseOverView(cell, cellCentre));

    list.scrollTo(280);
    const QPoint shownCentre = cell->mapToGlobal(QPoint(100, 20));
    EXPECT_TRUE(isMouseOverView(cell, shownCentre));
    // After scrolling, the cell's centre is shown, but a point 30 lower lies outside what is shown
    // and does not count as hovering.
    EXPECT_FALSE(isMouseOverView(cell, shownCentre + QPoint(0, 30)));
    cell->hide();
    EXPECT_FALSE(isMouseOverView(cell, shownCentre)) << "a view that is not shown";
}

TEST_F(DrawingViewsTest, PathsCloseWhatIsLeftOpen) {
    BezierPath triangle;
    triangle.moveToPoint({0, 0});
    triangle.lineToPoint({10, 0});
    triangle.lineToPoint({5, 8});
    // quartzPath gives back an open subpath with one more element than was drawn: a line back to
    // the start (0, 0), which makes 4 elements in all.
    const auto closed = triangle.quartzPath();
    ASSERT_TRUE(closed);
    ASSERT_EQ(closed->elementCount(), 4);
    EXPECT_EQ(QPointF(closed->elementAt(3)), QPointF(0, 0));

    // This copy is closed explicitly. It must compare equal to the auto-closed path, so closing
    // twice adds nothing.
    BezierPath alreadyClosed = triangle;
    alreadyClosed.closePath();
    QPainterPath expected;
    expected.moveTo(0, 0);
    expected.lineTo(10, 0);
    expected.lineTo(5, 8);
    expected.closeSubpath();
    EXPECT_EQ(*alreadyClosed.quartzPath(), expected);
    EXPECT_EQ(*closed, expected);

    BezierPath curve;
    curve.moveToPoint({0, 0});
    curve.curveToPoint({10, 10}, {0, 5}, {5, 10});
    const auto curved = curve.quartzPath();
    ASSERT_TRUE(curved);
    EXPECT_EQ(QPointF(curved->elementAt(curved->elementCount() - 1)), QPointF(0, 0));

    // A path with no elements yields no QPainterPath at all.
    EXPECT_FALSE(BezierPath().quartzPath());
}
