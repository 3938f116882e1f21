// The hint arrows: their points, their natural sizes and their drawing.
#include <memory>

#include "OnboardingFixture.h"
#include "onboarding/ArrowContainerView.h"
#include "onboarding/ArrowDrawing.h"
#include "onboarding/ArrowLeftLeftUpView.h"
#include "onboarding/ArrowLeftView.h"
#include "onboarding/ArrowUpAndLeftView.h"
#include "onboarding/ArrowUpView.h"

namespace {

class HintArrowsTest : public OnboardingTest {};

TEST_F(HintArrowsTest, NaturalSizesWithTheImageMissing) {
    // Removing the stretch-arrow image from the bundle makes every size below come from the views
    // themselves: 20 by 20 for the base, 30 by 20 for the straight arrows, and 30 by 30 for the
    // two bent ones.
    m_bundle.removeImage("overlay_stretch_arrow");
    BaseArrowView base;
    ArrowLeftView left;
    ArrowUpView up;
    ArrowUpAndLeftView upAndLeft;
    ArrowLeftLeftUpView leftLeftUp;
    const std::vector<std::pair<BaseArrowView*, QSizeF>> cases = {
        {&base, {20, 20}}, {&left, {30, 20}}, {&up, {30, 20}}, {&upAndLeft, {30, 30}}, {&leftLeftUp, {30, 30}}};
    for (const auto& [view, size] : cases) EXPECT_EQ(view->intrinsicContentSize(), size);
}

TEST_F(HintArrowsTest, PointsFollowTheBoundsAndThePadding) {
    ArrowLeftView left;
    left.resize(100, 21);
    // The start is 5 in from the right edge (100 - 5 = 95) and the end is 5 in from the left, so
    // the padding is 5 on each side.
    EXPECT_EQ(left.arrowStartPoint(), QPointF(95, 11));  // half of 21 is 10.5, which becomes 11
    EXPECT_EQ(left.arrowEndPoint(), QPointF(5, 11));
    ArrowUpView up;
    up.resize(31, 80);
    // For the up arrow the padding moves to the vertical ends (5 and 80 - 5 = 75), and x is half
    // of 31, which is 15.5 and becomes 16.
    EXPECT_EQ(up.arrowStartPoint(), QPointF(16, 5));
    EXPECT_EQ(up.arrowEndPoint(), QPointF(16, 75));
    BaseArrowView base;
    base.resize(40, 30);
    // The base arrow has no padding: it runs from the origin to the far corner of its bounds.
    EXPECT_EQ(base.arrowStartPoint(), QPointF(0, 0));
    EXPECT_EQ(base.arrowEndPoint(), QPointF(40, 30));
    ArrowLeftLeftUpView slant;
    slant.setImageSize(QSizeF(16, 48));
    slant.resize(100, 200);
    // With a 16 by 48 image, y is the padding plus half the image height (5 + 24 = 29), and the
    // end mirrors it (200 - 29 = 171).
    EXPECT_EQ(slant.arrowStartPoint(), QPointF(95, 29));
    EXPECT_EQ(slant.arrowEndPoint(), QPointF(5, 171));
}

TEST_F(HintArrowsTest, TheContainersDefaultArrowRunsDiagonallyAndOnlyWithAnImageName) {
    const auto placement = arrowPlacement(QPointF(0, 0), QPointF(100, 100));
    ASSERT_TRUE(placement);
    // The length is the distance between the points: 100 times the square root of 2, about 141.42.
    EXPECT_NEAR(placement->length, 141.42, 0.01);
    EXPECT_FLOAT_EQ(placement->rotationDegrees, -45);  // the up-pointing image turned to 45 degrees
    // Equal start and end points give an empty result, so there is nothing to place.
    EXPECT_FALSE(arrowPlacement(QPointF(3, 4), QPointF(3, 4)));

    ArrowContainerView container;
    container.resize(100, 100);
    // With a translucent background, the pixels the container leaves unpainted stay transparent in
    // the rendered image.
    container.setAttribute(Qt::WA_TranslucentBackground);
    const auto opaqueAt = [](const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) > 128; };
    QImage none(100, 100, QImage::Format_ARGB32_Premultiplied);
    none.fill(Qt::transparent);
    container.render(&none, QPoint(), QRegion(), QWidget::RenderFlags());
    // With no image name set, nothing is drawn at all, not even along the diagonal.
    EXPECT_FALSE(opaqueAt(none, 50, 50));

    container.stratchableImageName = "overlay_stretch_arrow";
    QImage drawn(100, 100, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    container.render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
    drawn.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/ArrowContainer.png");
    // From the lower-left corner to the upper-right one (Qt's y from the top).
    EXPECT_TRUE(opaqueAt(drawn, 50, 50));
    // (20, 79) lies on the line from (0, 100) to (100, 0), near the tail. (80, 80) and (20, 20)
    // lie off that line.
    EXPECT_TRUE(opaqueAt(drawn, 20, 79));
    EXPECT_FALSE(opaqueAt(drawn, 80, 80));
    EXPECT_FALSE(opaqueAt(drawn, 20, 20));
    // The head at the end: wider near the upper-right corner than near the start.
    int headWidth = 0, tailWidth = 0;
    // Each pass steps along the direction (1, 1), which crosses the shaft. The opaque pixels
    // counted there measure the arrow's width near the head at (75, 25) and near the tail at (25,
    // 75).
    for (int d = -15; d <= 15; ++d) {
        headWidth += opaqueAt(drawn, 75 + d, 25 + d);
        tailWidth += opaqueAt(drawn, 25 + d, 75 + d);
    }
    EXPECT_GT(headWidth, tailWidth);
}

}  // namespace
