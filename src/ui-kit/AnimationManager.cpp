/*
 * Builds the animation descriptions the windows use and works out what they show at a given time.
 * TimingFunction::valueAt eases a fraction of time by bisecting the curve's x coordinate.
 * contributeAt folds a time into one cycle, mirrors it on the way back, passes it to a group's
 * members and moves a single property between its end values. A missing end value falls back to
 * what the map already holds. The factory methods only fill fields; nothing plays here.
 */
#include "ui-kit/AnimationManager.h"

#include <cfloat>
#include <cmath>

namespace {

// One coordinate of the curve at parameter s, with end points 0 and 1 (the first end point's terms
// vanish); for s = 0.5, p1 = 0, p2 = 1: 0 + 0.375 + 0.125 = 0.5.
double bezierCoordinate(double s, double p1, double p2) {
    const double u = 1 - s;
    return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
}

}  // namespace

double TimingFunction::valueAt(double t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    if (x1 == y1 && x2 == y2) return t;  // the straight line
    // x(s) rises monotonically for control points inside [0, 1]: bisect for s.
    double lo = 0, hi = 1, s = t;
    // Sixty halvings shrink [0, 1] to about 2^-60, finer than a double distinguishes here.
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        if (bezierCoordinate(s, x1, x2) < t)
            lo = s;
        else
            hi = s;
    }
    return bezierCoordinate(s, y1, y2);
}

// FLT_MAX is the mark of an endless animation, so only that value or above counts.
bool Animation::repeatsForever() const { return repeatCount >= FLT_MAX; }

bool Animation::isFinishedAt(double t) const {
    if (repeatsForever()) return false;
    // A repeatCount of 0 counts as one cycle; for example duration 0.25, autoreverses and
    // repeatCount 2 give cycles of 0.5 s, over 1.0 s after beginTime.
    const double cycles = repeatCount > 0 ? double(repeatCount) : 1.0;
    return t - beginTime >= cycleDuration() * cycles;
}

void Animation::contributeAt(double t, std::map<std::string, double>& values) const {
    const double local = t - beginTime;
    if (local < 0 || isFinishedAt(t)) return;
    const double cycle = cycleDuration();
    // fmod wraps the time into the current cycle; a zero-length cycle takes 0 instead of dividing
    // by zero.
    double inCycle = cycle > 0 ? std::fmod(local, cycle) : 0;
    // On the way back the time mirrors: duration 0.5, cycle 1.0, inCycle 0.7 becomes 0.3.
    if (autoreverses && inCycle > duration) inCycle = cycle - inCycle;
    if (isGroup()) {
        // Members get the time within the group's cycle, so their own beginTime counts from the
        // start of each cycle.
        for (const auto& member : animations) member.contributeAt(inCycle, values);
        return;
    }
    const auto own = values.find(keyPath);
    // A property not yet in the map counts as 0.
    const double current = own != values.end() ? own->second : 0;
    const double from = fromValue.value_or(current);
    const double to = toValue.value_or(current);
    // A zero duration jumps straight to the end value.
    const double fraction = duration > 0 ? inCycle / duration : 1;
    values[keyPath] = from + (to - from) * timingFunction.valueAt(fraction);
}

Animation AnimationManager::opacityAnimationFromTo(double from, double to) {
    Animation a;
    a.keyPath = kAnimationKeyPathOpacity;
    a.fromValue = from;
    a.toValue = to;
    a.timingFunction = TimingFunction::linear();
    return a;
}

Animation AnimationManager::hideAnimationWithDuration(float duration) {
    Animation a = opacityAnimationFromTo(1, 0);
    a.duration = double(duration);
    return a;
}

Animation AnimationManager::revealAnimationWithDuration(float duration) {
    Animation a = opacityAnimationFromTo(0, 1);
    a.duration = double(duration);
    return a;
}

Animation AnimationManager::scaleAnimationFromTo(double from, double to) {
    Animation a;
    a.keyPath = kAnimationKeyPathScale;
    a.fromValue = from;
    a.toValue = to;
    return a;
}

Animation AnimationManager::uniformScaleFromToWithDuration(double from, double to, float duration) {
    Animation a = scaleAnimationFromTo(from, to);
    a.duration = double(duration);
    return a;
}

Animation AnimationManager::translationFromToWithDuration(std::string_view keyPath, double from, double to,
                                                         double duration) {
    Animation a;
    a.keyPath = std::string(keyPath);
    a.fromValue = from;
    a.toValue = to;
    a.duration = duration;
    return a;
}

Animation AnimationManager::bouncingAlongXAxisFromToWithFallDurationAndDelay(double from, double to,
                                                                             double fallDuration, double delay) {
    Animation pass;
    pass.keyPath = kAnimationKeyPathTranslationX;
    pass.removedOnCompletion = false;
    pass.toValue = to;
    pass.fromValue = from;
    pass.autoreverses = true;
    pass.duration = fallDuration;
    pass.beginTime = 0;
    pass.timingFunction = TimingFunction::bezier(0.4, 0.0, 0.75, 0.42);

    Animation group;
    group.animations.push_back(pass);
    // The pass runs out and back in 2 * fallDuration and is then finished, so during the delay it
    // adds nothing and the property shows the value already in the map.
    group.duration = 2 * fallDuration + delay;
    group.repeatCount = FLT_MAX;
    group.removedOnCompletion = false;
    return group;
}

Animation AnimationManager::bouncingAlongXAxisFromToWithouDelay(double from, double to, bool withoutDelay) {
    // With a delay the cycle is 0.5 + 0.5 + 0.5 = 1.5 s; without, 1.0 s.
    return bouncingAlongXAxisFromToWithFallDurationAndDelay(from, to, 0.5, withoutDelay ? 0.0 : 0.5);
}
