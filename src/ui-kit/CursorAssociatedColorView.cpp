/*
 * Keeps the shown cursor in step with the tracking flag and associatedCursor(), reapplying it on
 * entry and on each change.
 */
#include "ui-kit/CursorAssociatedColorView.h"

CursorAssociatedColorView::CursorAssociatedColorView(QWidget* parent) : ColoredView(parent) {
    // Tracking starts off, so this switch takes effect and applies the cursor at once.
    setPointingHandCursorEnabled(true);
}

void CursorAssociatedColorView::setAssociatedCursor(std::optional<Qt::CursorShape> cursor) {
    m_cursor = cursor;
    cursorUpdate();
}

void CursorAssociatedColorView::setPointingHandCursorEnabled(bool enabled) {
    if (enabled == m_cursorTracking) return;
    m_cursorTracking = enabled;
    cursorUpdate();
}

void CursorAssociatedColorView::cursorUpdate() {
    const auto shape = m_cursorTracking ? associatedCursor() : std::nullopt;
    if (shape)
        setCursor(*shape);
    else
        unsetCursor();
}

void CursorAssociatedColorView::enterEvent(QEnterEvent* event) {
    cursorUpdate();
    ColoredView::enterEvent(event);
}
