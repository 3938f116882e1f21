/*
 * Checks CustomProgressBar's glide towards a target progress and its moving stripes against a
 * TestClock, so time passes only when the test advances it. tick advances one glide interval, and
 * glide repeats it until the bar stops gliding, up to 100 ticks. setProgressForced sets each
 * target, and its flag decides between gliding and jumping. The last test renders the bar to check
 * what it draws.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "QtTestApp.h"
#include "TestClock.h"
#include "UiKitFixture.h"
#include "ui-kit/CustomProgressBar.h"
#include "ui-kit/ImageLibrary.h"

namespace {

class CustomProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override { bar.resize(200, 14); }
    // One tick is exactly one kGlideInterval of test time, so each tick takes one glide step.
    void tick() { clock.advance(double(CustomProgressBar::kGlideInterval)); }
    // Ticks until the glide stops; answers how many it took.
    int glide() {
        int ticks = 0;
        // The cap keeps a bar that never settles from hanging the test; a result of 100 means the
        // glide did not end.
        while (bar.isGliding() && ticks < 100) {
            tick();
            ++ticks;
        }
        return ticks;
    }

    // Members are initialised in declaration order, which is what puts app ahead of bar. Declared
    // below bar, it would come too late for the widget.
    QApplication& app = qtTestApp();  // before any widget
    UiKitBundle bundle;
    TestClock clock;
    CustomProgressBar bar;
};

}  // namespace

TEST_F(CustomProgressBarTest, UnforcedProgressNeverGoesBackAndForcedIsTakenAtOnce) {
    EXPECT_FALSE(bar.isGliding()) << "a new bar rests at 0";
    bar.setProgressForced(0.6f, false);
    for (int i = 0; i < 10; ++i) tick();
    const float drawn = bar.progressValueCurrent();
    EXPECT_GT(drawn, 0.0f);

    // A lower unforced target is ignored: neither the final value nor the drawn value moves back.
    bar.setProgressForced(0.5f, false);
    EXPECT_FLOAT_EQ(bar.progressValueFinal(), 0.6f);
    EXPECT_FLOAT_EQ(bar.progressValueCurrent(), drawn);

    // A forced value is taken at once, even going down, and leaves nothing to glide.
    bar.setProgressForced(0.01f, true);
    EXPECT_FLOAT_EQ(bar.progressValueFinal(), 0.01f);
    EXPECT_FLOAT_EQ(bar.progressValueCurrent(), 0.01f);
    EXPECT_FALSE(bar.isGliding()) << "nothing left to glide";
}

TEST_F(CustomProgressBarTest, GlidesToFullWidthInThirtyStepsAndStopsThere) {
    bar.setProgressForced(1.0f, false);
    // The step is a thirtieth of the distance to cover: (1 - 0) / 30.
    EXPECT_FLOAT_EQ(bar.progressValueStep(), 1.0f / 30);
    tick();
    EXPECT_NEAR(bar.fillWidth(), 200.0 / 30, 1e-3) << "one step per tick, never a jump";
    // Thirty sums of 1/30 in float can land just short of 1, so 30 and 31 ticks both count as
    // done. Either way the bar ends at its full 200.
    const int ticks = 1 + glide();
    EXPECT_TRUE(ticks == 30 || ticks == 31) << ticks;
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 200.0);

    // The target again: nothing to do, so no tick at all.
    bar.setProgressForced(1.0f, false);
    // Setting the current target again resets the step to 0 and starts no glide.
    EXPECT_FALSE(bar.isGliding());
    EXPECT_FLOAT_EQ(bar.progressValueStep(), 0.0f);
    for (int i = 0; i < 5; ++i) tick();
    EXPECT_DOUBLE_EQ(bar.fillWidth(), 200.0);

    // A new target during a glide restarts it from what is drawn.
    bar.setProgressForced(0.2f, true);
    bar.setProgressForced(0.8f, false);
    for (int i = 0; i < 15; ++i) tick();
    bar.setProgressForced(0.9f, false);
    // The new step is a thirtieth of what remains from the drawn value, not from the old target
    // 0.8 or the start 0.2.
    EXPECT_NEAR(bar.progressValueStep(), (0.9f - bar.progressValueCurrent()) / 30, 1e-7);
    glide();
    EXPECT_FLOAT_EQ(bar.progressValueCurrent(), 0.9f);
}

TEST_F(CustomProgressBarTest, StripesMoveFortyPointsASecondWhileTheCandyAnimationIsOn) {
    EXPECT_TRUE(bar.candyAnimatable());
    const double start = bar.stripeOffset();
    clock.advance(0.25);
    // Stripes move 40 px a second, so 0.25 s moves them 10. After one second in all, the offset
    // wraps back to its start, with a period of 40.
    EXPECT_NEAR(bar.stripeOffset() - start, 10.0, 1e-6);
    clock.advance(0.75);
    EXPECT_NEAR(bar.stripeOffset(), start, 1e-6) << "a period of 40 a second loops";

    bar.turnOnCandyAnimation(false);
    // With the animation off, the offset stays frozen however much time passes; turning it back on
    // resumes the movement.
    const double still = bar.stripeOffset();
    clock.advance(0.5);
    EXPECT_EQ(bar.stripeOffset(), still);
    bar.turnOnCandyAnimation(true);
    clock.advance(0.5);
    EXPECT_NE(bar.stripeOffset(), still);
}

TEST_F(CustomProgressBarTest, DrawsTheFillOverTheStripesInsideRoundedCorners) {
    bar.turnOnCandyAnimation(false);
    bar.setProgressForced(0.5f, true);
    // Forcing the target and then gliding makes sure nothing is still moving when the picture is
    // taken.
    glide();
    // Drawn on a transparent picture: the window's own background would hide the corners.
    QImage shot(bar.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    bar.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
    shot.save(QString::fromUtf8(BRISQO_GRAB_DIR) + "/progress-bar.png");
    const QImage fill = imageNamed("progress2"), stripes = imageNamed("progress1");
    // At x 50, inside the filled half of 200, the fill image shows. At 150, in the unfilled part,
    // the stripe image shows at one of two stripe offsets.
    EXPECT_EQ(shot.pixelColor(50, 7), fill.pixelColor(0, 7));
    const QColor right = shot.pixelColor(150, 7);
    EXPECT_TRUE(right == stripes.pixelColor(0, 7) || right == stripes.pixelColor(10, 7)) << right.name().toStdString();
    EXPECT_LT(shot.pixelColor(0, 0).alpha(), 128) << "the corner is rounded off";
}
