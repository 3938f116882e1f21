#include "ui-kit/TableCellViewWithTracking.h"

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
    createTrackingArea();
}

void TableCellViewWithTracking::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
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
