/*
 * Paints one row of the extension lists in three layers: the cell colour, the selection colour
 * when the row is selected, and a 1-pixel bottom separator. The drawing is static and depends only
 * on a State, so lists can paint rows without instances. The widget keeps its own State, and each
 * setter repaints only when a flag actually changes.
 */
#include "extensions/views/GenericExtensionsRowView.h"

#include <QPainter>

#include "ui-kit/ColorExtra.h"

GenericExtensionsRowView::GenericExtensionsRowView(QWidget* parent) : QWidget(parent) {}

void GenericExtensionsRowView::setIsLastInSection(bool value) {
    // Setting an unchanged value returns early, which avoids a needless repaint. The other setters
    // follow the same pattern.
    if (m_state.isLastInSection == value) return;
    m_state.isLastInSection = value;
    update();
}

void GenericExtensionsRowView::setNextRowSelected(bool value) {
    if (m_state.nextRowSelected == value) return;
    m_state.nextRowSelected = value;
    update();
}

void GenericExtensionsRowView::setSelected(bool value) {
    if (m_state.selected == value) return;
    m_state.selected = value;
    update();
}

void GenericExtensionsRowView::setEmphasized(bool value) {
    if (m_state.emphasized == value) return;
    m_state.emphasized = value;
    update();
}

void GenericExtensionsRowView::drawBackgroundInRect(QPainter& painter, const QRect& rect) {
    painter.fillRect(rect, appsListCellColor().toQColor());
}

void GenericExtensionsRowView::drawSelectionInRect(QPainter& painter, const QRect& rect, bool emphasized) {
    painter.fillRect(rect, dependenciesSelectedCellColor().toQColor());
    // The bottom line is drawn only when the list is not emphasised. drawRow then paints the
    // separator over that same pixel line.
    if (!emphasized)
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), appsListCellSeparatorColor().toQColor());
}

// Order matters here: a selected row, or the row just above a selected one, takes the selection
// border colour even when it is the last row of its section.
QColor GenericExtensionsRowView::separatorColor(const State& state) {
    if (state.selected || state.nextRowSelected) return appsListSelectedCellBordersColor().toQColor();
    if (state.isLastInSection) return appsListTableHeaderTopSeparatorColor().toQColor();
    return appsListCellSeparatorColor().toQColor();
}

void GenericExtensionsRowView::drawSeparatorInRect(QPainter& painter, const QRect& rect, const State& state) {
    // QRect::bottom() is the last pixel row inside the rect (top + height − 1), so the line stays
    // within the row.
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), separatorColor(state));
}

void GenericExtensionsRowView::drawRow(QPainter& painter, const QRect& rect, const State& state) {
    drawBackgroundInRect(painter, rect);
    if (state.selected) drawSelectionInRect(painter, rect, state.emphasized);
    drawSeparatorInRect(painter, rect, state);
}

void GenericExtensionsRowView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The widget paints only its own state. Lists that paint many rows call drawRow directly, each
    // with that row's state.
    drawRow(painter, rect(), m_state);
}
