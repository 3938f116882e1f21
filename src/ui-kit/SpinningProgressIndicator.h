#pragma once

#include <QWidget>

#include "ui-kit/ClockTimer.h"

// An indeterminate progress indicator in the spinning style: twelve spokes,
// one of them brightest, turning a step every twelfth of a second on the
// process clock. It turns only while it animates and is visible, so hidden
// indicators cost nothing. The alpha value dims the whole drawing.
class SpinningProgressIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpokes = 12;
    static constexpr double kStepInterval = 1.0 / 12.0;

    explicit SpinningProgressIndicator(QWidget* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_animating; }
    double alphaValue() const { return m_alpha; }
    void setAlphaValue(double alpha);
    // The brightest spoke, 0 at the top, counted clockwise.
    int step() const { return m_step; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateTimer();

    ClockTimer m_timer;
    bool m_animating = false;
    double m_alpha = 1.0;
    int m_step = 0;
};
