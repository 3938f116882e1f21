/*
 * Paints only a one-pixel translucent black line along the top row.
 */
#include "ui-kit/BackgroundViewWithTopStroke.h"

#include <QPainter>

void BackgroundViewWithTopStroke::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgbF(0, 0, 0, 0.2f));
}
