/*
 * Outlines the repaint area with a dashed pen built from the public fields, which initValues
 * resets.
 */
#include "ui-kit/DashedBorderedView.h"

#include <QPaintEvent>
#include <QPainter>

DashedBorderedView::DashedBorderedView(QWidget* parent) : QWidget(parent) { initValues(); }

void DashedBorderedView::initValues() {
    borderColor = Color::white();
    dashWidth = 2;
    dashLength = 8;
    spaceBetweenDashes = 4;
}

void DashedBorderedView::paintEvent(QPaintEvent* event) {
    // A non-positive width draws nothing and avoids dividing by it below.
    if (dashWidth <= 0) return;
    QPainter painter(this);
    QPen pen(borderColor.toQColor(), dashWidth);
    // Flat caps keep each dash at its set length; the defaults give a pattern of 8/2 = 4 and 4/2 =
    // 2 widths.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    // Qt measures dash patterns in line widths.
    pen.setDashPattern({dashLength / dashWidth, spaceBetweenDashes / dashWidth});
    pen.setDashOffset(0);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(event->rect()));
}
