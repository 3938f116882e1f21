/*
 * Gives the four directional arrow views their two end points and natural sizes, each computed
 * from the view's bounds, its padding and the image size. The base class paints the image between
 * the points and turns the natural size into a size hint.
 */
#include "onboarding/DirectionalArrowViews.h"

#include <algorithm>
#include <cmath>

namespace {
// std::round takes halves away from zero, so a length of 25 gives 13 and 24 gives 12.
double half(double value) { return std::round(value / 2); }
}  // namespace

QPointF ArrowLeftView::arrowStartPoint() const { return QPointF(width() - padding, half(height())); }
QPointF ArrowLeftView::arrowEndPoint() const { return QPointF(padding, half(height())); }
QSizeF ArrowLeftView::intrinsicContentSize() const {
    // The image's height plus p on each side sets the natural width, and the image's width sets
    // the natural height.
    return QSizeF(2 * padding + imageSize().height(), imageSize().width());
}

QPointF ArrowUpView::arrowStartPoint() const { return QPointF(half(width()), padding); }
QPointF ArrowUpView::arrowEndPoint() const { return QPointF(half(width()), height() - padding); }
QSizeF ArrowUpView::intrinsicContentSize() const {
    return QSizeF(imageSize().width() + 2 * padding, imageSize().height());
}

QPointF ArrowUpAndLeftView::arrowStartPoint() const { return QPointF(width() - padding, padding); }
QPointF ArrowUpAndLeftView::arrowEndPoint() const { return QPointF(padding, height() - padding); }
QSizeF ArrowUpAndLeftView::intrinsicContentSize() const {
    const double side = 2 * padding + std::max(imageSize().width(), imageSize().height());
    return QSizeF(side, side);
}

// Not rounded: with padding 5, a 20-high image puts the ends 15 from the top and the bottom, and
// they meet level at the natural height of 30.
QPointF ArrowLeftLeftUpView::arrowStartPoint() const {
    return QPointF(width() - padding, padding + imageSize().height() / 2);
}
QPointF ArrowLeftLeftUpView::arrowEndPoint() const {
    return QPointF(padding, height() - padding - imageSize().height() / 2);
}
QSizeF ArrowLeftLeftUpView::intrinsicContentSize() const {
    return QSizeF(2 * padding + std::max(imageSize().width(), imageSize().height()), 2 * padding + imageSize().height());
}
