#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A cubic Bézier timing curve from (0, 0) to (1, 1) through two control points.
struct TimingFunction {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;

    static TimingFunction linear() { return {}; }
    static TimingFunction bezier(double x1, double y1, double x2, double y2) { return {x1, y1, x2, y2}; }
    // The eased fraction for a fraction of time from 0 to 1.
    double valueAt(double t) const;
    friend bool operator==(const TimingFunction&, const TimingFunction&) = default;
};

// The animated properties of a widget.
inline constexpr std::string_view kAnimationKeyPathOpacity = "opacity";
inline constexpr std::string_view kAnimationKeyPathScale = "transform.scale";
inline constexpr std::string_view kAnimationKeyPathTranslationX = "transform.translation.x";
inline constexpr std::string_view kAnimationKeyPathTranslationY = "transform.translation.y";

// What an animation does, without doing it: one property moving between two
// values, or (with members and no key path) a group whose members play
// inside each of its cycles. An absent end value is the property's own.
// Once its active time is over an animation no longer shows, whether or not
// it stays attached (no fill).
struct Animation {
    std::string keyPath;
    std::optional<double> fromValue;
    std::optional<double> toValue;
    double duration = 0.25;  // seconds of one pass
    double beginTime = 0;
    TimingFunction timingFunction;
    bool autoreverses = false;
    float repeatCount = 0;  // 0 plays once; the largest float never ends
    bool removedOnCompletion = true;
    std::vector<Animation> animations;  // a group's members

    bool isGroup() const { return keyPath.empty(); }
    // Seconds of one cycle: a pass, and its way back when it reverses.
    double cycleDuration() const { return autoreverses ? 2 * duration : duration; }
    bool repeatsForever() const;
    // Whether the active time is over `t` seconds after it was added.
    bool isFinishedAt(double t) const;
    // Lays the values it shows `t` seconds after it was added over `values`
    // (key path -> value), which also gives the property's own value where an
    // end value is absent.
    void contributeAt(double t, std::map<std::string, double>& values) const;
};

// The few animations the windows use. Each call answers a new description,
// which the caller plays on a widget under a key of its own
// (WidgetAnimations::addAnimation).
class AnimationManager {
public:
    static Animation opacityAnimationFromTo(double from, double to);
    // From fully opaque to transparent, and back, whatever the widget's opacity.
    static Animation hideAnimationWithDuration(float duration);
    static Animation revealAnimationWithDuration(float duration);
    static Animation scaleAnimationFromTo(double from, double to);
    static Animation uniformScaleFromToWithDuration(double from, double to, float duration);
    // An offset from the widget's resting place along one axis
    // (kAnimationKeyPathTranslationX or Y), in points.
    static Animation translationFromToWithDuration(std::string_view keyPath, double from, double to, double duration);
    // An endless bounce along x: from -> to in `fallDuration`, back in as long,
    // then a rest of `delay` at `from`; it stays until removed by its key.
    static Animation bouncingAlongXAxisFromToWithFallDurationAndDelay(double from, double to, double fallDuration,
                                                                       double delay);
    // The short form: falls of 0.5 s, with a rest of 0.5 s unless `withoutDelay`.
    static Animation bouncingAlongXAxisFromToWithouDelay(double from, double to, bool withoutDelay);
};
