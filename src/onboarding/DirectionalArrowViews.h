#pragma once

#include "onboarding/BaseArrowView.h"

// The hint arrows whose two points follow from their bounds (W by H) and a
// padding p (5 by default), with the image's size iw by ih; halves of W and
// H are brought to whole numbers, halves away from zero.

// Horizontal through the middle, pointing left: from (W - p, H/2) to (p, H/2).
class ArrowLeftView : public BaseArrowView {
    Q_OBJECT
public:
    using BaseArrowView::BaseArrowView;
    double padding = 5;
    QPointF arrowStartPoint() const override;
    QPointF arrowEndPoint() const override;
    QSizeF intrinsicContentSize() const override;
};

// Vertical through the middle, pointing up: from (W/2, p) to (W/2, H - p).
class ArrowUpView : public BaseArrowView {
    Q_OBJECT
public:
    using BaseArrowView::BaseArrowView;
    double padding = 5;
    QPointF arrowStartPoint() const override;
    QPointF arrowEndPoint() const override;
    QSizeF intrinsicContentSize() const override;
};

// Diagonal from the lower-right to the upper-left corner, inset by p.
class ArrowUpAndLeftView : public BaseArrowView {
    Q_OBJECT
public:
    using BaseArrowView::BaseArrowView;
    double padding = 5;
    QPointF arrowStartPoint() const override;
    QPointF arrowEndPoint() const override;
    QSizeF intrinsicContentSize() const override;
};

// Pointing left, its ends p + ih/2 from the bottom and the top edges: flat
// at its natural height, slanting up to the left in a taller view.
class ArrowLeftLeftUpView : public BaseArrowView {
    Q_OBJECT
public:
    using BaseArrowView::BaseArrowView;
    double padding = 5;
    QPointF arrowStartPoint() const override;
    QPointF arrowEndPoint() const override;
    QSizeF intrinsicContentSize() const override;
};
