/*
 * Puts both ends at y round(H/2), so H 25 gives 13. The natural width is the image height plus p
 * on each side, and the natural height is the image width.
 */
#include "onboarding/ArrowLeftView.h"

#include <algorithm>
#include <cmath>

QPointF ArrowLeftView::arrowStartPoint() const { return QPointF(width() - padding, roundedHalf(height())); }
QPointF ArrowLeftView::arrowEndPoint() const { return QPointF(padding, roundedHalf(height())); }
QSizeF ArrowLeftView::intrinsicContentSize() const {
    return QSizeF(2 * padding + imageSize().height(), imageSize().width());
}
