#pragma once

#include <QImage>
#include <QWidget>

#include "platform/Clock.h"
#include "ui-kit/ClockTimer.h"

// The removal's progress bar: a track with rounded corners (radius 7) over
// which the "progress1" stripes move 40 points a second while the candy
// animation is on, and the "progress2" fill from the left, above them. A new
// target is never jumped to: the fill glides there in 30 steps of 1/30 s.
// Both timers run on the process clock.
class CustomProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGlideSteps = 30;
    static constexpr float kGlideInterval = 1.0f / 30;
    static constexpr double kStripePeriod = 40;  // points; the stripes cover one period a second
    static constexpr double kCornerRadius = 7;

    explicit CustomProgressBar(QWidget* parent = nullptr);

    // An unforced value below the target is ignored (progress never goes
    // back unforced); a forced one is taken, and a value below what is drawn
    // is drawn at once.
    void setProgressForced(float value, bool forced);
    void turnOnCandyAnimation(bool on);

    float progressValueCurrent() const { return m_progressValueCurrent; }
    float progressValueFinal() const { return m_progressValueFinal; }
    float progressValueStep() const { return m_progressValueStep; }
    bool isGliding() const { return m_progressTimer.isActive(); }
    bool candyAnimatable() const { return m_candyAnimatable; }
    // The fill's width in points, and the stripes' offset now (-40 to 0).
    double fillWidth() const { return double(m_progressValueCurrent) * width(); }
    double stripeOffset() const;

    // One step of the glide (the timer's action).
    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startCandyAnimation();
    void updateCandyTimer();

    bool m_candyAnimatable = true;
    QImage m_stripes;
    QImage m_fill;
    float m_progressValueCurrent = 0;
    float m_progressValueFinal = 0;
    float m_progressValueStep = 0;
    ClockTimer m_progressTimer;
    ClockTimer m_candyTimer;  // redraws the moving stripes while shown
    platform::TimePoint m_candyStart;
    double m_stillOffset = 0;  // where the stripes stopped
};
