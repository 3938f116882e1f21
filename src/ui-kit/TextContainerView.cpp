/*
 * Paints a rounded box with a radius of 10: first a fill in a settable colour, then a 1-point
 * outline in the fixed outline colour. The fill starts out as the outline colour until
 * setBackgroundColor replaces it and schedules a repaint.
 */
#include "ui-kit/TextContainerView.h"

#include <QPainter>
#include <QPainterPath>

#include "ui-kit/ColorExtra.h"

QColor TextContainerView::outlineColor() {
    return properColorWithRedGreenBlueAlpha(177 / 255.f, 191 / 255.f, 212 / 255.f, 1).toQColor();
}

TextContainerView::TextContainerView(QWidget* parent) : QWidget(parent), m_backgroundColor(outlineColor()) {}

void TextContainerView::setBackgroundColor(const QColor& color) {
    m_backgroundColor = color;
    update();
}

void TextContainerView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath fill;
    fill.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(fill, m_backgroundColor);
    QPainterPath outline;
    // The half-point inset centres the 1-point pen on whole pixels inside the widget, so the
    // outline is not half clipped at the edges.
    outline.addRoundedRect(QRectF(0.5, 0.5, width() - 1, height() - 1), 10, 10);
    painter.setPen(QPen(outlineColor(), 1));
    painter.drawPath(outline);
}
