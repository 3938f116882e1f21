/*
 * Implements the non-draggable background's press and the upward search for a window drag policy.
 */
#include "ui-kit/NSViewWindowDraggable.h"

#include <QMouseEvent>

// Accepting the press keeps it from reaching the parent widgets.
void NSViewWindowNotDraggable::mousePressEvent(QMouseEvent* event) { event->accept(); }

bool mouseDownCanMoveWindow(const QWidget* view) {
    // The walk stops at the window itself, so widgets outside it are never asked.
    for (const QWidget* w = view; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (auto* policy = dynamic_cast<const WindowDragPolicy*>(w)) return policy->mouseDownCanMoveWindow();
    return true;
}
