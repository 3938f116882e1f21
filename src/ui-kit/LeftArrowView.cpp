/*
 * Paints a left-pointing arrow in one fixed blue over the whole view, and lets mouse events pass
 * to what lies below.
 */
#include "ui-kit/LeftArrowView.h"

#include <QPainter>
#include <QPainterPath>

#include "ui-kit/ColorExtra.h"

LeftArrowView::LeftArrowView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void LeftArrowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal h = height(), w = width();
    QPainterPath path;
    // With h = 20 and w = 60, the tip is at (0,10) and the head's back edge runs along x = 10. The
    // shaft spans y 6 to 14 out to x = 60.
    path.moveTo(0, h / 2);
    path.lineTo(h / 2, 0);
    path.lineTo(h / 2, h / 2 - 4);
    path.lineTo(w, h / 2 - 4);
    path.lineTo(w, h / 2 + 4);
    path.lineTo(h / 2, h / 2 + 4);
    path.lineTo(h / 2, h);
    path.closeSubpath();
    painter.fillPath(path, hexColor("4A90E2").toQColor());
}
