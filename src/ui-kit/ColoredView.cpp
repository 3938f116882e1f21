/*
 * Paints the requested rectangle in the set colour, or nothing without one.
 */
#include "ui-kit/ColoredView.h"

#include <QPaintEvent>
#include <QPainter>

void ColoredView::paintEvent(QPaintEvent* event) {
    if (!m_backgoundColor) return;
    QPainter painter(this);
    painter.fillRect(event->rect(), m_backgoundColor->toQColor());
}
