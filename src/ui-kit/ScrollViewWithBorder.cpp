#include "ui-kit/ScrollViewWithBorder.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui-kit/ColorExtra.h"

ScrollViewWithBorder::ScrollViewWithBorder(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setViewportMargins(1, 1, 1, 1);  // room for the border, which the viewport would cover
}

bool ScrollViewWithBorder::event(QEvent* event) {
    const bool handled = QScrollArea::event(event);
    if (event->type() == QEvent::Paint) {
        // The area's own paint events draw its frame; the ring between the
        // bounds and the bounds inset by 1 is the border.
        QPainter painter(this);
        QPainterPath ring;
        ring.setFillRule(Qt::OddEvenFill);
        ring.addRect(QRectF(rect()));
        ring.addRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        painter.fillPath(ring, selectedFilesSeparatorColor().toQColor());
    }
    return handled;
}
