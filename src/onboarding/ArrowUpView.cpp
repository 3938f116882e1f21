/*
 * Puts both ends at x round(W/2), so W 25 gives 13. The natural width is the image width plus p on
 * each side, and the natural height is ih.
 */
#include "onboarding/ArrowUpView.h"

#include <algorithm>
#include <cmath>

QPointF ArrowUpView::arrowStartPoint() const { return QPointF(roundedHalf(width()), padding); }
QPointF ArrowUpView::arrowEndPoint() const { return QPointF(roundedHalf(width()), height() - padding); }
QSizeF ArrowUpView::intrinsicContentSize() const {
    return QSizeF(imageSize().width() + 2 * padding, imageSize().height());
}
