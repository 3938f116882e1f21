#pragma once

#include "onboarding/FrameSettableOverlayView.h"

// A highlight area that the slide's view cuts as a hole while `highlight`
// is on; off, the area stays dimmed but keeps its place.
class HightlightRectangleOverlayView : public FrameSettableOverlayView {
    Q_OBJECT
public:
    using FrameSettableOverlayView::FrameSettableOverlayView;

    bool highlight() const { return m_highlight; }
    void setHighlight(bool highlight);

private:
    bool m_highlight = true;
};
