/*
 * Keeps a cell's hover flag in step with the pointer. Enter and leave events set it directly,
 * while showing, moving, resizing and scrolling the nearest enclosing scroll area re-read it from
 * the pointer position through createTrackingArea. setHovered calls hoverChanged only on a real
 * change, and the default implementation just repaints.
 */
#include "ui-kit/TableCellViewWithTracking.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

#include "ui-kit/ViewMouseOver.h"

TableCellViewWithTracking::TableCellViewWithTracking(QWidget* parent) : QWidget(parent) {}

void TableCellViewWithTracking::mouseEntered() { setHovered(true); }

void TableCellViewWithTracking::mouseExited() { setHovered(false); }

void TableCellViewWithTracking::createTrackingArea() {
    if (isMouseOverView(this))
        mouseEntered();
    else
        mouseExited();
}

void TableCellViewWithTracking::setHovered(bool hovered) {
    // Scrolling re-reads the state on every step, so unchanged states must not trigger a redraw.
    if (hovered == m_hovered) return;
    m_hovered = hovered;
    hoverChanged(hovered);
}

void TableCellViewWithTracking::hoverChanged(bool) { update(); }

void TableCellViewWithTracking::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    mouseEntered();
}

void TableCellViewWithTracking::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    mouseExited();
}

void TableCellViewWithTracking::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchEnclosingScrollArea();
    createTrackingArea();
}

void TableCellViewWithTracking::watchEnclosingScrollArea() {
    QAbstractScrollArea* area = nullptr;
    // Walks up the parents to the nearest scroll area, checking the cell's window itself but
    // nothing beyond it.
    for (QWidget* w = parentWidget(); w && !area; w = w->isWindow() ? nullptr : w->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(w);
    if (area == m_watchedArea) return;
    // Connections to a previous area are dropped so that a cell moved to another list stops
    // reacting to the old list's scrolling.
    if (m_watchedArea) {
        disconnect(m_watchedArea->verticalScrollBar(), nullptr, this, nullptr);
        disconnect(m_watchedArea->horizontalScrollBar(), nullptr, this, nullptr);
    }
    m_watchedArea = area;
    if (!area) return;
    // Connected after the area's own handler, which moves the content first.
    for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (isVisible()) createTrackingArea();
        });
}

void TableCellViewWithTracking::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden cell cannot be under the pointer, so it is always unhovered here.
    mouseExited();
}

void TableCellViewWithTracking::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    if (isVisible()) createTrackingArea();
}

void TableCellViewWithTracking::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isVisible()) createTrackingArea();
}
