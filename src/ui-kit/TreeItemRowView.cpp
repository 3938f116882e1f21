/*
 * Installs itself as the view's delegate and paints each cell with its own selection fill and
 * bottom separator. A row's separator depends on whether the row below is selected, so a selection
 * change also repaints the row above each changed row. Neighbouring rows follow the tree's visible
 * order when the view is a QTreeView, and otherwise the next and previous siblings under the same
 * parent.
 */
#include "ui-kit/TreeItemRowView.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QTreeView>

#include "ui-kit/ColorExtra.h"

TreeItemRowView::TreeItemRowView(QAbstractItemView* view) : QStyledItemDelegate(view), m_view(view) {
    view->setItemDelegate(this);
    // The selection model is only connected if it exists now, so the view needs it before this
    // delegate is built.
    if (auto* selection = view->selectionModel())
        connect(selection, &QItemSelectionModel::selectionChanged, this,
                [this](const QItemSelection& selected, const QItemSelection& deselected) {
                    redrawRowsAbove(selected);
                    redrawRowsAbove(deselected);
                });
}

// Selection of either row wins over the group-row marker. For example, a row before a group row
// whose next row is selected takes the selected border colour.
Color TreeItemRowView::separatorColor(bool selected, bool nextRowSelected, bool rowBeforeGroupRow) {
    if (selected || nextRowSelected) return appsListSelectedCellBordersColor();
    if (rowBeforeGroupRow) return appsListTableHeaderTopSeparatorColor();
    return appsListCellSelectedSeparatorColor();
}

QModelIndex TreeItemRowView::rowBelow(const QModelIndex& index) const {
    // For trees, indexBelow walks into expanded children and across parents; elsewhere the row
    // after the last gives an invalid index.
    if (auto* tree = qobject_cast<QTreeView*>(m_view)) return tree->indexBelow(index);
    return index.siblingAtRow(index.row() + 1);
}

QModelIndex TreeItemRowView::rowAbove(const QModelIndex& index) const {
    if (auto* tree = qobject_cast<QTreeView*>(m_view)) return tree->indexAbove(index);
    // The first row has no row above, so it gives an invalid index.
    return index.row() > 0 ? index.siblingAtRow(index.row() - 1) : QModelIndex();
}

bool TreeItemRowView::isRowSelected(const QModelIndex& index) const {
    auto* selection = m_view->selectionModel();
    // Asks about the whole row through its row number and parent, so every column agrees. An
    // invalid index, such as the one below the last row, counts as unselected.
    return index.isValid() && selection && selection->isRowSelected(index.row(), index.parent());
}

void TreeItemRowView::redrawRowsAbove(const QItemSelection& changed) {
    for (const QModelIndex& index : changed.indexes()) {
        const QModelIndex above = rowAbove(index);
        if (!above.isValid()) continue;
        const QRect rect = m_view->visualRect(above);
        // Repaints the full viewport width of the row above, so the separator is redrawn in every
        // column.
        m_view->viewport()->update(QRect(0, rect.top(), m_view->viewport()->width(), rect.height()));
    }
}

void TreeItemRowView::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const bool selected = isRowSelected(index);
    // The fill goes down before the base paint, so the text lands on top of it.
    if (selected) painter->fillRect(option.rect, dependenciesSelectedCellColor().toQColor());

    QStyleOptionViewItem plain = option;
    plain.state &= ~QStyle::State_Selected;  // the selection is ours to draw
    // Focus is cleared as well, so the style draws no focus frame.
    plain.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, plain, index);

    const Color separator =
        separatorColor(selected, isRowSelected(rowBelow(index)), index.data(kRowBeforeGroupRowRole).toBool());
    // The separator covers the cell's last pixel row and is drawn after the content, so it stays
    // on top.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), separator.toQColor());
}
