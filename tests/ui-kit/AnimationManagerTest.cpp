/*
 * Tests the animation descriptions built by AnimationManager and how WidgetAnimations applies them
 * to widgets. Time is driven by a test clock, so each advance moves every running animation by a
 * known amount. A widget's own opacity and position are kept apart from the animated values and
 * come back once an animation is removed. Several keyed animations can run on one widget at once,
 * and each can be removed by its key.
 */
#include <gtest/gtest.h>

#include <QWidget>
#include <cfloat>

#include "QtTestApp.h"
#include "TestClock.h"
#include "ui-kit/AnimationManager.h"
#include "ui-kit/LayerEffect.h"
#include "ui-kit/WidgetAnimations.h"

namespace {

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { qtTestApp(); }
    // Each test advances this clock by hand, which makes the animation values deterministic.
    TestClock clock;
};

}  // namespace

TEST_F(AnimationTest, BouncesRepeatWithoutEndAtOneAndAHalfSecondsACycle) {
    struct Case {
        bool withoutDelay;
        double cycle;
    };
    // Each pass takes 0.5 s out and 0.5 s back, so a cycle is 1.0 s. The delayed form adds 0.5 s
    // of rest, giving 1.5 s.
    for (const Case c : {Case{true, 1.0}, Case{false, 1.5}}) {
        SCOPED_TRACE(c.withoutDelay);
        const Animation group = AnimationManager::bouncingAlongXAxisFromToWithouDelay(0, -50, c.withoutDelay);
        ASSERT_TRUE(group.isGroup());
        ASSERT_EQ(group.animations.size(), 1u);
        EXPECT_DOUBLE_EQ(group.duration, c.cycle);
        EXPECT_TRUE(group.repeatsForever());
        // A repeat count of FLT_MAX means repeating forever, so the group is still unfinished at
        // 1e9 seconds.
        EXPECT_EQ(group.repeatCount, FLT_MAX);
        EXPECT_FALSE(group.removedOnCompletion);
        EXPECT_FALSE(group.isFinishedAt(1e9));

        const Animation& pass = group.animations[0];
        EXPECT_EQ(pass.keyPath, kAnimationKeyPathTranslationX);
        EXPECT_EQ(pass.fromValue, 0.0);
        EXPECT_EQ(pass.toValue, -50.0);
        EXPECT_TRUE(pass.autoreverses);
        EXPECT_DOUBLE_EQ(pass.duration, 0.5);
        EXPECT_FALSE(pass.removedOnCompletion);
        EXPECT_EQ(pass.timingFunction, TimingFunction::bezier(0.4, 0.0, 0.75, 0.42));
    }

    // One cycle with the rest: out to -50 at 0.5 s, back at 1.0 s, resting until 1.5 s.
    const Animation bounce = AnimationManager::bouncingAlongXAxisFromToWithouDelay(0, -50, false);
    // contributeAt writes the translation for time t into the map. The map starts at 0 so that a
    // resting value reads as zero.
    auto xAt = [&](double t) {
        std::map<std::string, double> values{{std::string(kAnimationKeyPathTranslationX), 0.0}};
        bounce.contributeAt(t, values);
        return values[std::string(kAnimationKeyPathTranslationX)];
    };
    EXPECT_NEAR(xAt(0.5), -50, 1e-9);
    // Autoreverse makes the pass symmetric, so 0.25 s out equals 0.75 s back. At 1.2 s the bounce
    // rests at 0. At 1500.5 s, exactly 1000 cycles of 1.5 s have passed, leaving 0.5 s, which is
    // the -50 peak.
    EXPECT_NEAR(xAt(0.25), xAt(0.75), 1e-9);
    EXPECT_NEAR(xAt(1.2), 0, 1e-9);
    EXPECT_NEAR(xAt(1.5 * 1000 + 0.5), -50, 1e-6);
}

TEST_F(AnimationTest, FadesRunBetweenOpaqueAndTransparentWhateverTheWidgetsOpacity) {
    const Animation hide = AnimationManager::hideAnimationWithDuration(0.3f);
    const Animation reveal = AnimationManager::revealAnimationWithDuration(0.3f);
    EXPECT_EQ(hide.keyPath, kAnimationKeyPathOpacity);
    EXPECT_EQ(hide.fromValue, 1.0);
    EXPECT_EQ(hide.toValue, 0.0);
    EXPECT_EQ(reveal.fromValue, 0.0);
    EXPECT_EQ(reveal.toValue, 1.0);
    EXPECT_DOUBLE_EQ(hide.duration, double(0.3f));
    EXPECT_EQ(hide.timingFunction, TimingFunction::linear());

    QWidget widget;
    // The widget's own opacity is 0.4. The hide animation still starts from fully opaque rather
    // than from 0.4.
    WidgetAnimations::setOpacity(&widget, 0.4);
    WidgetAnimations::addAnimation(&widget, hide, "rise");
    EXPECT_DOUBLE_EQ(WidgetAnimations::presentedOpacity(&widget), 1.0);
    EXPECT_DOUBLE_EQ(LayerEffect::of(&widget)->opacity(), 1.0);
    // At 0.15 s of a 0.3 s linear fade, the opacity reads 1 - 0.5 = 0.5. At 0.35 s the fade has
    // ended and removed itself, and the widget's own 0.4 shows again.
    clock.advance(0.15);
    EXPECT_NEAR(WidgetAnimations::presentedOpacity(&widget), 0.5, 0.01);
    clock.advance(0.2);
    EXPECT_TRUE(WidgetAnimations::animationKeys(&widget).empty()) << "removed on completion";
    EXPECT_DOUBLE_EQ(WidgetAnimations::presentedOpacity(&widget), 0.4) << "the widget's own opacity is back";
    EXPECT_DOUBLE_EQ(WidgetAnimations::opacity(&widget), 0.4);
}

TEST_F(AnimationTest, OneWidgetFadesScalesAndMovesAtOnceUntilRemovedByKey) {
    QWidget parent;
    parent.resize(300, 300);
    auto* widget = new QWidget(&parent);
    widget->setGeometry(100, 100, 50, 50);

    // All three run on one widget under separate keys. The bounce has no delay, so it peaks at -50
    // at 0.5 s.
    WidgetAnimations::addAnimation(widget, AnimationManager::bouncingAlongXAxisFromToWithouDelay(0, -50, true), "Jumping");
    WidgetAnimations::addAnimation(widget, AnimationManager::uniformScaleFromToWithDuration(1, 2, 1.0f), "scaleUp");
    WidgetAnimations::addAnimation(widget, AnimationManager::revealAnimationWithDuration(1.0f), "dawn");
    // At 0.5 s the bounce has moved x from 100 to 50. The scale is halfway from 1 to 2, at 1.5,
    // and the reveal is halfway to opaque, at 0.5.
    clock.advance(0.5);
    EXPECT_EQ(widget->pos(), QPoint(50, 100));
    EXPECT_NEAR(WidgetAnimations::presentedScale(widget), 1.5, 1e-6);
    EXPECT_NEAR(WidgetAnimations::presentedOpacity(widget), 0.5, 1e-6);
    EXPECT_GT(LayerEffect::of(widget)->boundingRectFor(QRectF(0, 0, 50, 50)).width(), 50) << "scaled about its centre";

    // At 10.5 s the one-second scale and reveal have ended and been removed. The bounce repeats
    // forever, so only its key remains until it is removed by hand, which returns the widget to
    // 100,100.
    clock.advance(10.0);
    EXPECT_EQ(WidgetAnimations::animationKeys(widget), std::vector<std::string>{"Jumping"}) << "the bounce stays";
    WidgetAnimations::removeAnimation(widget, "Jumping");
    EXPECT_TRUE(WidgetAnimations::animationKeys(widget).empty());
    EXPECT_EQ(widget->pos(), QPoint(100, 100)) << "back at its resting place";
}
