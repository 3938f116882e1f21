#pragma once

#include <QStyledItemDelegate>

#include "ui-kit/Color.h"

class QAbstractItemView;
class QItemSelection;

// How the rows of the outlines are drawn: a selected row filled with the
// selection colour, and along every row's bottom a 1-point separator whose
// colour follows the row's selection and the next row's, so the line between
// a row and a selected one below takes the selected border. A model marks
// the row above a group row through kRowBeforeGroupRowRole.
class TreeItemRowView : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowBeforeGroupRowRole = Qt::UserRole + 0x7147;

    // Installs itself on `view` (which has its model already) and redraws
    // the row above every row whose selection changes.
    explicit TreeItemRowView(QAbstractItemView* view);

    static Color separatorColor(bool selected, bool nextRowSelected, bool rowBeforeGroupRow);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QModelIndex rowBelow(const QModelIndex& index) const;
    QModelIndex rowAbove(const QModelIndex& index) const;
    bool isRowSelected(const QModelIndex& index) const;
    void redrawRowsAbove(const QItemSelection& changed);

    QAbstractItemView* m_view;
};
