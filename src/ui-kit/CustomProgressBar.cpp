#include "ui-kit/CustomProgressBar.h"

#include <QPainter>
#include <QPainterPath>
#include <chrono>
#include <cmath>

#include "ui-kit/ImageLibrary.h"

namespace {
constexpr double kCandyFrameInterval = 1.0 / 30;
}

CustomProgressBar::CustomProgressBar(QWidget* parent) : QWidget(parent) {
    m_stripes = imageNamed("progress1");
    m_fill = imageNamed("progress2");
    startCandyAnimation();
    setProgressForced(0, false);
}

void CustomProgressBar::setProgressForced(float value, bool forced) {
    if (!forced && value < m_progressValueFinal) return;
    m_progressValueFinal = value;
    if (value < m_progressValueCurrent) m_progressValueCurrent = value;
    m_progressValueStep = (m_progressValueFinal - m_progressValueCurrent) / float(kGlideSteps);
    m_progressTimer.stop();
    if (m_progressValueStep == 0) {
        // Already there: nothing to glide, and no timer left firing for nothing.
        update();
        return;
    }
    m_progressTimer.start(double(kGlideInterval), [this] { tick(); });
}

void CustomProgressBar::tick() {
    m_progressValueCurrent += m_progressValueStep;
    if (m_progressValueCurrent > m_progressValueFinal) {
        m_progressValueCurrent = m_progressValueFinal;
        m_progressTimer.stop();
    }
    update();
}

void CustomProgressBar::turnOnCandyAnimation(bool on) {
    m_candyAnimatable = on;
    startCandyAnimation();
}

void CustomProgressBar::startCandyAnimation() {
    // The stripes start again from their first position, as new ones would.
    m_candyStart = platform::now();
    m_stillOffset = 0;
    updateCandyTimer();
    update();
}

void CustomProgressBar::updateCandyTimer() {
    // The offset follows the clock; redraws are only needed while it shows.
    if (m_candyAnimatable && isVisible()) {
        if (!m_candyTimer.isActive()) m_candyTimer.start(kCandyFrameInterval, [this] { update(); });
    } else {
        m_candyTimer.stop();
    }
}

void CustomProgressBar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateCandyTimer();
}

void CustomProgressBar::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateCandyTimer();
}

double CustomProgressBar::stripeOffset() const {
    if (!m_candyAnimatable) return m_stillOffset;
    const double elapsed = std::chrono::duration<double>(platform::now() - m_candyStart).count();
    const double phase = elapsed - std::floor(elapsed);  // one period a second
    return -kStripePeriod + kStripePeriod * phase;
}

void CustomProgressBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(track);

    // The stripes: a strip 40 points wider than the bar, shifted left by up to 40.
    const double offset = stripeOffset();
    const QRectF stripes(offset, 0, width() + kStripePeriod, height());
    if (!m_stripes.isNull()) {
        QBrush brush(m_stripes);
        brush.setTransform(QTransform::fromTranslate(offset, 0));
        painter.fillRect(stripes, brush);
    }
    // The fill, above the stripes.
    const QRectF fill(0, 0, fillWidth(), height());
    if (!m_fill.isNull())
        painter.fillRect(fill, QBrush(m_fill));
}
