/*
 * Swallows any mouse press or double click outside every row, along with the drags and release
 * that follow it, so the selection is not cleared; m_pressDropped ties the press to the rest of
 * the gesture.
 */
#include "ui-kit/TableviewNoEmptySelection.h"

#include <QMouseEvent>

void TableviewNoEmptySelection::mousePressEvent(QMouseEvent* event) {
    m_pressDropped = !indexAt(event->position().toPoint()).isValid();
    if (m_pressDropped) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TableviewNoEmptySelection::mouseMoveEvent(QMouseEvent* event) {
    // Moves with no button held, such as hovering, still reach the table.
    if (m_pressDropped && event->buttons() != Qt::NoButton) {
        event->accept();
        return;
    }
    QTableView::mouseMoveEvent(event);
}

void TableviewNoEmptySelection::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressDropped) {
        m_pressDropped = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TableviewNoEmptySelection::mouseDoubleClickEvent(QMouseEvent* event) {
    if (!indexAt(event->position().toPoint()).isValid()) {
        m_pressDropped = true;
        event->accept();
        return;
    }
    QTableView::mouseDoubleClickEvent(event);
}
