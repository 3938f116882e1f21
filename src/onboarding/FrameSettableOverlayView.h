#pragma once

#include <QRectF>
#include <QWidget>

// An area of a slide's layout whose frame is set through the values its
// layout pins: left (its left edge from the superview's), bottom (its bottom
// edge from the superview's), width and height. setFrameRect changes only
// the pinned values; what the layout placed otherwise (an area held by its
// leading or top edge, for instance) stays where it is. Frames are in the
// superview's macOS coordinates (origin bottom-left, y upwards).
class FrameSettableOverlayView : public QWidget {
    Q_OBJECT
public:
    enum Pin : int { PinLeft = 1, PinBottom = 2, PinWidth = 4, PinHeight = 8, PinAll = 15 };

    explicit FrameSettableOverlayView(QWidget* parent = nullptr);

    // The layout's placement: the frame and the values it pins. A frame
    // whose bottom is not pinned keeps its distance from the top edge.
    void setLayoutFrame(const QRectF& macFrame, int pins);
    bool hasLeftConstraint() const { return m_pins & PinLeft; }
    bool hasBottomConstraint() const { return m_pins & PinBottom; }
    bool hasWidthConstraint() const { return m_pins & PinWidth; }
    bool hasHeightConstraint() const { return m_pins & PinHeight; }

    void setFrameRect(const QRectF& macFrame);
    // The view's bounds converted into the superview's coordinates; nothing
    // without a view or a superview.
    void setFrameFromView(QWidget* view);

    // The frame the layout gives now, in the superview's macOS coordinates.
    QRectF macFrame() const;
    // Places the view in its superview (after a change or a resize).
    void layoutInSuperview();

private:
    int m_pins = 0;
    double m_x = 0, m_width = 0, m_height = 0;
    // From the bottom edge when the bottom is pinned, else from the top edge.
    double m_verticalDistance = 0;
};
