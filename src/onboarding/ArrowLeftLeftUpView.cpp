/*
 * Places the ends p + ih/2 in from the top and the bottom, without rounding. With p 5 and a 20 by
 * 20 image, the natural size is 30 by 30 and both ends sit level at y 15.
 */
#include "onboarding/ArrowLeftLeftUpView.h"

#include <algorithm>
#include <cmath>

QPointF ArrowLeftLeftUpView::arrowStartPoint() const {
    return QPointF(width() - padding, padding + imageSize().height() / 2);
}
QPointF ArrowLeftLeftUpView::arrowEndPoint() const {
    return QPointF(padding, height() - padding - imageSize().height() / 2);
}
QSizeF ArrowLeftLeftUpView::intrinsicContentSize() const {
    return QSizeF(2 * padding + std::max(imageSize().width(), imageSize().height()), 2 * padding + imageSize().height());
}
