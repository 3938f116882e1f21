/*
 * Draws twelve spokes fading around the centre and advances the brightest one on a timer. The
 * timer runs only while the indicator is animating and visible; starting, stopping, showing and
 * hiding all go through updateTimer, which starts or stops the timer to match.
 */
#include "ui-kit/SpinningProgressIndicator.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

SpinningProgressIndicator::SpinningProgressIndicator(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(16, 16);
}

void SpinningProgressIndicator::startAnimation() {
    m_animating = true;
    updateTimer();
}

void SpinningProgressIndicator::stopAnimation() {
    m_animating = false;
    updateTimer();
}

void SpinningProgressIndicator::setAlphaValue(double alpha) {
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    update();
}

void SpinningProgressIndicator::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateTimer();
}

void SpinningProgressIndicator::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTimer();
}

void SpinningProgressIndicator::updateTimer() {
    const bool turning = m_animating && isVisible();
    // Repeated starts or shows leave a timer that is already in the right state alone.
    if (turning == m_timer.isActive()) return;
    if (!turning) {
        m_timer.stop();
        return;
    }
    m_timer.start(kStepInterval, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void SpinningProgressIndicator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_alpha);
    const double side = std::min(width(), height());
    const double outer = side / 2, inner = outer * 0.45;
    const double penWidth = std::max(1.5, side / 10);
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        // The brightest spoke trails off over the others, against the turn.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor color(0x40, 0x40, 0x40);
        // Alpha falls linearly from 1 for the brightest spoke (age 0) to 0.2 for age 11; for
        // example, age 6 gives 1 - 0.8*6/11, about 0.56.
        color.setAlphaF(float(1.0 - 0.8 * age / (kSpokes - 1)));
        painter.setPen(QPen(color, penWidth, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * M_PI * i / kSpokes;
        const double dx = std::sin(angle), dy = -std::cos(angle);
        // Each spoke runs from 45% of the radius out to the edge less half the pen, so the round
        // caps stay inside the widget; a 16-point widget gives radius 8, pen 1.6 and a line from
        // 3.6 to 7.2.
        painter.drawLine(QPointF(dx * inner, dy * inner), QPointF(dx * (outer - penWidth / 2), dy * (outer - penWidth / 2)));
    }
}
