#pragma once

#include "onboarding/BaseArrowView.h"

// Diagonal from the lower-right to the upper-left corner, inset by p.
// (Bounds W by H, padding p, image iw by ih; halves to whole numbers,
// halves away from zero.)
class ArrowUpAndLeftView : public BaseArrowView {
    Q_OBJECT
public:
    using BaseArrowView::BaseArrowView;
    double padding = 5;
    QPointF arrowStartPoint() const override;
    QPointF arrowEndPoint() const override;
    QSizeF intrinsicContentSize() const override;
};
