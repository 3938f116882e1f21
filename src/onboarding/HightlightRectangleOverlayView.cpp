#include "onboarding/HightlightRectangleOverlayView.h"

void HightlightRectangleOverlayView::setHighlight(bool highlight) {
    m_highlight = highlight;
    // The hole belongs to the slide's view, which draws it.
    if (parentWidget()) parentWidget()->update();
}
