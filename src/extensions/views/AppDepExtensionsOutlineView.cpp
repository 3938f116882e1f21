/*
 * Sets up a QTreeView to show the pane's outline model as flat rows of varying height. Each row's
 * content comes from the widget set on its index, and the view itself paints only the row's
 * background and bottom separator. drawRow asks the model for the row's kind and paints to match.
 * selectionCommand, moveCursor and keyPressEvent together keep selection made by the user on item
 * rows, while code that selects through the selection model directly can still select any row.
 */
#include "extensions/views/AppDepExtensionsOutlineView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include "extensions/views/AppDepExtensionsOutlineModel.h"
#include "extensions/views/GenericExtensionsRowView.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/TreeItemRowView.h"

using Kind = AppDepExtensionsOutlineModel::Kind;

AppDepExtensionsOutlineView::AppDepExtensionsOutlineView(QWidget* parent) : QTreeView(parent) {
    header()->hide();
    // Indentation 0 and no root decoration keep service-file rows flush with the items. Expansion
    // stays allowed but happens only through code, since expanding on a double click is off.
    setIndentation(0);
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false);
    // Rows differ in height (item, service file, title), so uniform heights would misplace them.
    setUniformRowHeights(false);
    setAnimated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    viewport()->setPalette(palette);
}

AppDepExtensionsOutlineModel* AppDepExtensionsOutlineView::outlineModel() const {
    return qobject_cast<AppDepExtensionsOutlineModel*>(model());
}

bool AppDepExtensionsOutlineView::isEmphasized() const { return hasFocus() && window() && window()->isActiveWindow(); }

void AppDepExtensionsOutlineView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    auto* model = outlineModel();
    if (!model) return;
    // The rectangle starts at x 0 and spans the whole viewport, not just the column, so the
    // background covers the full row.
    const QRect rect(0, option.rect.y(), viewport()->width(), option.rect.height());
    const QModelIndex below = indexBelow(index);
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // Whether the next visible row is selected or is a title decides the separator colour at the
    // bottom of this row.
    const bool nextSelected = below.isValid() && selectionModel() && selectionModel()->isSelected(below);
    const bool nextIsTitle = below.isValid() && model->kindOf(below) == Kind::Title;
    // The base class drawing is never called, so no default highlight or text is painted; the look
    // comes entirely from these fills.
    switch (model->kindOf(index)) {
        case Kind::Item:
            GenericExtensionsRowView::drawRow(*painter, rect, {selected, isEmphasized(), nextSelected, nextIsTitle});
            break;
        case Kind::Dependency:
            painter->fillRect(rect, (selected ? dependenciesSelectedCellColor() : dependenciesCellColor()).toQColor());
            // A one-pixel separator on the row's last line.
            painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1),
                              TreeItemRowView::separatorColor(selected, nextSelected, nextIsTitle).toQColor());
            break;
        case Kind::Title:
            painter->fillRect(rect, appsListGroupColor().toQColor());
            painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1),
                              appsListTableHeaderBottomSeparatorColor().toQColor());
            break;
        case Kind::None: painter->fillRect(rect, Qt::white); break;
    }
}

QItemSelectionModel::SelectionFlags AppDepExtensionsOutlineView::selectionCommand(const QModelIndex& index,
                                                                                  const QEvent* event) const {
    auto* model = outlineModel();
    // A non-null event means user input, and such input on a title or service-file row changes
    // nothing. Calls made without an event pass through unchanged.
    if (event && model && model->kindOf(index) != Kind::Item) return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

QModelIndex AppDepExtensionsOutlineView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // The arrows step over titles and service files to the next item row.
    QModelIndex next = QTreeView::moveCursor(action, modifiers);
    auto* model = outlineModel();
    if (!model || (action != MoveUp && action != MoveDown)) return next;
    QModelIndex last = currentIndex();
    // Walks in the arrow's direction until it reaches an item row; comparing with the previous
    // index stops the loop if indexAbove or indexBelow returns the same row. Example: with the
    // item at row 2 expanded over two service files, Down from row 2 visits both children and
    // stops on the item at row 3.
    while (next.isValid() && model->kindOf(next) != Kind::Item && next != last) {
        last = next;
        next = action == MoveUp ? indexAbove(next) : indexBelow(next);
    }
    // If no item lies that way, for example Up from the first item just below a title, the cursor
    // stays where it was.
    return next.isValid() && model->kindOf(next) == Kind::Item ? next : currentIndex();
}

void AppDepExtensionsOutlineView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An ignored key event goes on to the parent widget, so the view's own handling of these
        // keys never runs.
        event->ignore();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void AppDepExtensionsOutlineView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    // The separators next to a selection follow it.
    viewport()->update();
}
