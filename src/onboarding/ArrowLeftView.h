#pragma once

#include "onboarding/BaseArrowView.h"

// Horizontal through the middle, pointing left: from (W - p, H/2) to (p, H/2).
// (Bounds W by H, padding p, image iw by ih; halves to whole numbers,
// halves away from zero.)
class ArrowLeftView : public BaseArrowView {
    Q_OBJECT
public:
    using BaseArrowView::BaseArrowView;
    double padding = 5;
    QPointF arrowStartPoint() const override;
    QPointF arrowEndPoint() const override;
    QSizeF intrinsicContentSize() const override;
};
