#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Dispatch.h"

// A key-frame animation of a picture's contents: the frames shown one after
// the other (no blending), each until its key time, looping for ever. The
// first frame shows from 0 to keyTimes[0] × duration, and so on; the last
// key time is 1.
struct FrameAnimation {
    double duration = 0;  // seconds of one loop
    std::vector<QImage> values;
    std::vector<double> keyTimes;
    std::vector<double> delays;  // seconds each frame shows

    bool isEmpty() const { return values.empty() || duration <= 0; }
    // The frame shown `elapsed` seconds after the animation was added.
    size_t frameIndexAt(double elapsed) const;
    // Seconds from `elapsed` until the next frame change.
    double secondsToNextFrame(double elapsed) const;
};

// Turns an animated GIF into a frame animation.
class GIFAnimation {
public:
    GIFAnimation() = delete;

    // The seconds a frame shows: its unclamped declared delay, else its
    // declared delay, else 0.1; anything below 0.011 plays for 0.1 s, as
    // browsers do with pictures that ask for no delay.
    static double frameDelay(std::optional<double> unclampedDelay, std::optional<double> delay);

    // Data that does not decode gives no frames and a duration of 0. With
    // `showOnlyFirstFrame` every key frame shows frame 0, so the picture
    // keeps its timing but stands still.
    static FrameAnimation createGIFAnimation(const QByteArray& data, bool showOnlyFirstFrame = false);

    // The main bundle's "<name>.gif", or "<name>@2x.gif" when the screen's
    // backing scale, truncated to a whole number, is above 1. Empty when the
    // picture is missing.
    static QByteArray resourceData(std::string_view name, double backingScaleFactor);
};

// A picture view that plays a frame animation on the process clock. A
// widget without an animation draws nothing. The frame is drawn scaled to
// fit the view, centred, keeping its proportions.
class AnimatedImageView : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedImageView(QWidget* parent = nullptr);
    ~AnimatedImageView() override;

    // Replaces any animation; it starts now.
    void setAnimation(FrameAnimation animation);
    void removeAllAnimations();
    const FrameAnimation* animation() const { return m_animation ? &*m_animation : nullptr; }
    // The frame shown now, or nothing without an animation.
    std::optional<size_t> currentFrameIndex() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void scheduleNextFrame();

    std::optional<FrameAnimation> m_animation;
    platform::TimePoint m_start;
    platform::CancelToken m_pending;
};
