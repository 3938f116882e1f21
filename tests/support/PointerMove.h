#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A move of the pointer to `at` (in the widget) with `held` buttons down, as
// the window system delivers it to the view that took the press: it goes up
// to the window where the views under it leave it.
inline void movePointer(QWidget* target, QPoint at, Qt::MouseButtons held) {
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::NoButton, held,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
}
