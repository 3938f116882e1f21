/*
 * Stores the pinned frame values and turns them into a Qt geometry inside the parent.
 * setLayoutFrame records the pins and the frame, setFrameRect and setFrameFromView overwrite only
 * the pinned values, and macFrame rebuilds a bottom-left frame from the stored values.
 * layoutInSuperview then flips that frame into the parent's top-down coordinates.
 */
#include "onboarding/FrameSettableOverlayView.h"

#include "onboarding/OverlayVC.h"
#include "ui-kit/MacGeometry.h"

FrameSettableOverlayView::FrameSettableOverlayView(QWidget* parent) : QWidget(parent) {
    // Clicks pass through the area to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FrameSettableOverlayView::setLayoutFrame(const QRectF& macFrame, int pins) {
    m_pins = pins;
    m_x = macFrame.x();
    m_width = macFrame.width();
    m_height = macFrame.height();
    const double superHeight = parentWidget() ? parentWidget()->height() : 0;
    // With a 600-tall parent, y = 100 and height = 50, an unpinned bottom stores 600 − 100 − 50 =
    // 450 measured from the top.
    m_verticalDistance = hasBottomConstraint() ? macFrame.y() : superHeight - macFrame.y() - macFrame.height();
    layoutInSuperview();
}

void FrameSettableOverlayView::setFrameRect(const QRectF& f) {
    if (hasLeftConstraint()) m_x = f.x();
    if (hasWidthConstraint()) m_width = f.width();
    if (hasBottomConstraint()) m_verticalDistance = f.y();
    if (hasHeightConstraint()) m_height = f.height();
    layoutInSuperview();
}

void FrameSettableOverlayView::setFrameFromView(QWidget* view) {
    if (!view || !parentWidget()) return;
    setFrameRect(OverlayVC::macRectOfViewIn(*view, *parentWidget()));
}

QRectF FrameSettableOverlayView::macFrame() const {
    const double superHeight = parentWidget() ? parentWidget()->height() : 0;
    // This inverts the stored distance. With 450 stored and the parent grown to 700, y = 700 − 450
    // − 50 = 200, so the area stays the same distance from the top.
    const double y = hasBottomConstraint() ? m_verticalDistance : superHeight - m_verticalDistance - m_height;
    return QRectF(m_x, y, m_width, m_height);
}

void FrameSettableOverlayView::layoutInSuperview() {
    if (!parentWidget()) return;
    setGeometry(pixelRectFromQt(qtRectFromMac(macFrame(), parentWidget()->height())));
}
