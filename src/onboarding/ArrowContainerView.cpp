/*
 * Paints the widget as usual, then the arrow on top, and passes mouse input through so clicks
 * reach the widgets beneath it.
 */
#include "onboarding/ArrowContainerView.h"

#include <QPainter>

#include "onboarding/ArrowDrawing.h"

ArrowContainerView::ArrowContainerView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ArrowContainerView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    // Without an image name there is nothing to draw.
    if (!stratchableImageName) return;
    QPainter painter(this);
    drawArrowWithStratchableImageName(painter, height(), *stratchableImageName, QPointF(startPositionX, startPositionY),
                                      QPointF(endPositionX, endPositionY));
}
