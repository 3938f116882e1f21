/*
 * Keeps the natural size square, so the diagonal runs at 45 degrees: p 5 and a 20 by 30 image give
 * side 40, with ends at (35, 5) and (5, 35).
 */
#include "onboarding/ArrowUpAndLeftView.h"

#include <algorithm>
#include <cmath>

QPointF ArrowUpAndLeftView::arrowStartPoint() const { return QPointF(width() - padding, padding); }
QPointF ArrowUpAndLeftView::arrowEndPoint() const { return QPointF(padding, height() - padding); }
QSizeF ArrowUpAndLeftView::intrinsicContentSize() const {
    const double side = 2 * padding + std::max(imageSize().width(), imageSize().height());
    return QSizeF(side, side);
}
