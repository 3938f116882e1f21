/*
 * Paints a checkable, unfocusable button as a pill-shaped track with a round knob. The checked
 * state managed by QAbstractButton picks both the track colour and the knob's side.
 */
#include "ui-kit/ToggleSwitch.h"

#include <QPainter>
#include <QPainterPath>

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setFocusPolicy(Qt::NoFocus);
    resize(kWidth, kHeight);
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.5);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A radius of half the height makes both ends semicircles.
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? onTrackColor() : offTrackColor());
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 2;
    // At 32 by 16 the track is 31 by 15 from 0.5, and the knob is 13 across. It sits at x 1.5
    // while off and at 31.5 − 1 − 13 = 17.5 while on, leaving 1 point on every side.
    const double x = isChecked() ? track.right() - 1 - knob : track.left() + 1;
    painter.setBrush(Qt::white);
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.drawEllipse(QRectF(x, track.top() + 1, knob, knob));
}
