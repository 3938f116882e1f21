#pragma once

#include "onboarding/BaseArrowView.h"

// Vertical through the middle, pointing up: from (W/2, p) to (W/2, H - p).
// (Bounds W by H, padding p, image iw by ih; halves to whole numbers,
// halves away from zero.)
class ArrowUpView : public BaseArrowView {
    Q_OBJECT
public:
    using BaseArrowView::BaseArrowView;
    double padding = 5;
    QPointF arrowStartPoint() const override;
    QPointF arrowEndPoint() const override;
    QSizeF intrinsicContentSize() const override;
};
