#pragma once

#include "onboarding/BaseArrowView.h"

// Pointing left, its ends p + ih/2 from the bottom and the top edges: flat
// at its natural height, slanting up to the left in a taller view.
// (Bounds W by H, padding p, image iw by ih; halves to whole numbers,
// halves away from zero.)
class ArrowLeftLeftUpView : public BaseArrowView {
    Q_OBJECT
public:
    using BaseArrowView::BaseArrowView;
    double padding = 5;
    QPointF arrowStartPoint() const override;
    QPointF arrowEndPoint() const override;
    QSizeF intrinsicContentSize() const override;
};
