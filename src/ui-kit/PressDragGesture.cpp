/*
 * Keeps a left press's global position until a move with the button held reports a drag or ends
 * the watch.
 */
#include "ui-kit/PressDragGesture.h"

#include <QApplication>
#include <QMouseEvent>

void PressDragGesture::press(const QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressedAt = event->globalPosition().toPoint();
    else
        m_pressedAt.reset();
}

bool PressDragGesture::moveStartsDrag(const QMouseEvent* event) {
    if (!m_pressedAt) return false;
    // The release went elsewhere (another window took it): nothing is held.
    if (!event->buttons().testFlag(Qt::LeftButton)) {
        m_pressedAt.reset();
        return false;
    }
    // With a distance of 10, a move of (6, 5) counts 11 and starts a drag; (4, 4) counts 8.
    if ((event->globalPosition().toPoint() - *m_pressedAt).manhattanLength() < QApplication::startDragDistance())
        return false;
    m_pressedAt.reset();
    return true;
}
