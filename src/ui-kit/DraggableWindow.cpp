/*
 * Implements a frameless window that the window system moves and whose given frames are kept on
 * its screen's usable area. A left press over a part that allows moving arms the gesture. A move
 * the gesture reports as a drag starts the system move. A release or another button disarms it.
 */
#include "ui-kit/DraggableWindow.h"

#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include "ui-kit/NSViewWindowDraggable.h"
#include "ui-kit/WindowPlacement.h"

DraggableWindow::DraggableWindow(uint64_t customStyleMask, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_customStyleMask(customStyleMask) {}

uint64_t DraggableWindow::styleMask() const {
    // Bit 1 << 14 is added only while in full screen; the stored custom mask never changes.
    return hasFullScreenMask(this) ? (m_customStyleMask | kWindowStyleMaskFullScreen) : m_customStyleMask;
}

QRect DraggableWindow::constrainFrameRect(const QRect& frame, std::optional<QRect> available) const {
    if (hasFullScreenMask(this) || !available) return frame;
    return fitFrameIntoArea(frame, minimumSize(), *available);
}

QRect DraggableWindow::constrainFrameRectToScreen(const QRect& frame, const QScreen* screen) const {
    // With no screen given, the window's own is used; if that is null too, the frame passes
    // through unchanged.
    if (!screen) screen = this->screen();
    return constrainFrameRect(frame, screen ? std::optional<QRect>(availableAreaOf(screen)) : std::nullopt);
}

void DraggableWindow::setFrame(const QRect& frame) { setGeometry(constrainFrameRectToScreen(frame)); }

void DraggableWindow::mousePressEvent(QMouseEvent* event) {
    // Presses that no child took reach the window; the view under the press decides.
    if (event->button() != Qt::LeftButton) {
        // A non-left press disarms any pending move before the default handling.
        m_moveGesture.release();
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    // With no child at the press point, the window itself decides whether it can be dragged.
    const QWidget* hit = childAt(event->position().toPoint());
    if (mouseDownCanMoveWindow(hit ? hit : this))
        m_moveGesture.press(event);
    else
        m_moveGesture.release();
}

void DraggableWindow::mouseMoveEvent(QMouseEvent* event) {
    // The window system moves the window only while the button is held:
    // the move starts once the press has become a drag.
    if (m_moveGesture.moveStartsDrag(event)) {
        event->accept();
        startWindowMove();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void DraggableWindow::mouseReleaseEvent(QMouseEvent* event) {
    // Every release disarms, so a later move without a new press starts nothing.
    m_moveGesture.release();
    QWidget::mouseReleaseEvent(event);
}

void DraggableWindow::startWindowMove() {
    // Does nothing while the window has no native handle yet.
    if (QWindow* handle = windowHandle()) handle->startSystemMove();
}

bool hasFullScreenMask(const QWidget* widget) {
    return widget && widget->window()->windowState().testFlag(Qt::WindowFullScreen);
}
