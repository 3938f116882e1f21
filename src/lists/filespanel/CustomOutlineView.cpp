/*
 * A tree view for the files outline that draws rows without indentation or triangles and routes
 * every expansion through the model's remembered state. It keeps the last pointer position in
 * viewport coordinates and works out the hovered row from it whenever the pointer moves, leaves,
 * the contents scroll or the model resets. The hovered row is repainted across its full width, and
 * hoveredIndexChanged reports each change. Presses on buttons that the item delegate draws are
 * handled here instead of by the tree: a press records the button and row, and the matching
 * release calls the delegate's buttonClicked.
 */
#include "lists/filespanel/CustomOutlineView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "lists/filespanel/AppDependenciesOutlineModel.h"

// Zero indentation and no root decoration mean children start at the same x as their parents.
// Turning off expand-on-double-click leaves only the expand buttons and the arrow keys able to
// open rows. Tracking is switched on for both the view and its viewport so that move events arrive
// with no button held, which the hover needs.
CustomOutlineView::CustomOutlineView(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(false);
    setIndentation(0);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    setAnimated(true);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    // The outline's own keys (+, -, *) open and close rows too: the model
    // remembers those as well.
    auto remember = [this](const QModelIndex& index, bool expanded) {
        // Only AppDependenciesOutlineModel keeps remembered state; with any other model the row
        // simply expands without anything being stored.
        if (auto* filesModel = qobject_cast<const AppDependenciesOutlineModel*>(index.model()))
            AppDependenciesOutlineModel::setItemRememberedExpanded(filesModel->itemForIndex(index), expanded);
    };
    // These fire for programmatic expansion too, including setExpanded inside setItemExpanded,
    // which can therefore store the same value a second time.
    connect(this, &QTreeView::expanded, this, [remember](const QModelIndex& index) { remember(index, true); });
    connect(this, &QTreeView::collapsed, this, [remember](const QModelIndex& index) { remember(index, false); });
}

// The state is stored before setExpanded, so anything reacting to the tree's expanded signal
// already sees it. itemExpansionChanged is emitted even if the row already had that state. An
// invalid index does nothing and emits nothing.
void CustomOutlineView::setItemExpanded(const QModelIndex& index, bool expanded) {
    if (!index.isValid()) return;
    if (auto* filesModel = qobject_cast<const AppDependenciesOutlineModel*>(index.model()))
        AppDependenciesOutlineModel::setItemRememberedExpanded(filesModel->itemForIndex(index), expanded);
    setExpanded(index, expanded);
    emit itemExpansionChanged(index, expanded);
}

// Example: a collapsed row gives setItemExpanded(index, true), and the next press gives false.
void CustomOutlineView::expandButtonPressed(const QModelIndex& index) {
    if (!index.isValid()) return;
    setItemExpanded(index, !isExpanded(index));
}

void CustomOutlineView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    // The current index may sit in any column; expansion and hasChildren are checked on column 0
    // of that row.
    const QModelIndex row = current.isValid() ? current.siblingAtColumn(0) : QModelIndex();
    const bool expandable = row.isValid() && model()->hasChildren(row);
    // Left on an open row and Right on a closed row go through setItemExpanded, so the model
    // remembers the change and itemExpansionChanged fires.
    if (expandable && event->key() == Qt::Key_Left && isExpanded(row)) {
        setItemExpanded(row, false);
        return;
    }
    if (expandable && event->key() == Qt::Key_Right && !isExpanded(row)) {
        setItemExpanded(row, true);
        return;
    }
    // Space and Return belong to the panel around the outline (preview and
    // tick): the tree's own handling would take Space for its keyboard
    // search, so neither reaches it as a key the outline answers.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Ignoring the event lets it propagate to the parent widget.
        event->ignore();
        return;
    }
    // An arrow that changes nothing moves as in any outline (Left to the
    // parent, Right into the first child).
    QTreeView::keyPressEvent(event);
}

// Clearing m_hovered first makes updateHover treat any row under the resting pointer as new, so it
// repaints that row and emits hoveredIndexChanged.
void CustomOutlineView::reset() {
    QTreeView::reset();
    m_hovered = QPersistentModelIndex();
    updateHover();
}

// visualRect covers one cell. Widening it to the viewport's full width makes a repaint cover the
// whole row. A hidden or invalid index gives an empty rectangle, and updating an empty rectangle
// paints nothing.
QRect CustomOutlineView::rectOfRow(const QModelIndex& index) const {
    const QRect cell = visualRect(index);
    if (!cell.isValid()) return {};
    return QRect(0, cell.top(), viewport()->width(), cell.height());
}

// This repaints the entire viewport, selected rows included.
void CustomOutlineView::reloadUnselectedRowViews() { viewport()->update(); }

void CustomOutlineView::setMousePosition(std::optional<QPoint> viewportPosition) {
    m_mouse = viewportPosition;
    updateHover();
}

QModelIndex CustomOutlineView::hoveredIndex() const {
    // Read where the pointer is now: rows move under a resting pointer.
    if (!m_mouse || !viewport()->rect().contains(*m_mouse)) return {};
    // Below the last row indexAt returns an invalid index, so the hover becomes none.
    return indexAt(*m_mouse);
}

// If the row is unchanged it is still repainted, because after a scroll or reset the same index
// can sit at a new place. Example: moving from row 3 to row 4 repaints both rows and emits row 4;
// moving onto empty space repaints row 4 and emits an invalid index.
void CustomOutlineView::updateHover() {
    const QModelIndex now = hoveredIndex();
    if (now == QModelIndex(m_hovered)) {
        if (now.isValid()) viewport()->update(rectOfRow(now));
        return;
    }
    // If the old row was removed, the persistent index is invalid and nothing is repainted for it.
    if (m_hovered.isValid()) viewport()->update(rectOfRow(m_hovered));
    m_hovered = now;
    if (now.isValid()) viewport()->update(rectOfRow(now));
    emit hoveredIndexChanged(now);
}

void CustomOutlineView::mouseMoveEvent(QMouseEvent* event) {
    // Mouse events of a scroll area come from its viewport, so this position is in the viewport
    // coordinates that indexAt expects.
    setMousePosition(event->position().toPoint());
    QTreeView::mouseMoveEvent(event);
}

void CustomOutlineView::leaveEvent(QEvent* event) {
    setMousePosition(std::nullopt);
    QTreeView::leaveEvent(event);
}

// row is always set to indexAt of the point, even when 0 is returned. The result is 0 for any
// button other than left, for empty space, and for a delegate that does not implement
// CustomOutlineViewButtons.
int CustomOutlineView::buttonUnder(QMouseEvent* event, QModelIndex* row) const {
    const QPoint point = event->position().toPoint();
    *row = indexAt(point);
    auto* cells = buttons();
    if (event->button() != Qt::LeftButton || !row->isValid() || !cells) return 0;
    return cells->buttonAt(*row, point);
}

void CustomOutlineView::mousePressEvent(QMouseEvent* event) {
    QModelIndex row;
    m_pressedButton = buttonUnder(event, &row);
    // A press on a button accepts the event without calling QTreeView, so neither the selection
    // nor the current index changes. Any other press clears the recorded state.
    m_pressedRow = m_pressedButton ? QPersistentModelIndex(row) : QPersistentModelIndex();
    if (m_pressedButton) return event->accept();
    QTreeView::mousePressEvent(event);
}

void CustomOutlineView::mouseReleaseEvent(QMouseEvent* event) {
    // If no button press was recorded, the release is left to the tree.
    if (!m_pressedButton) return QTreeView::mouseReleaseEvent(event);
    QModelIndex row;
    const int button = buttonUnder(event, &row);
    // The row comparison goes through the persistent index, so a row removed between press and
    // release never matches. Example: a press on button 2 of row 5 and a release over row 6 clicks
    // nothing, but the event is still consumed.
    const bool same = button == m_pressedButton && row == QModelIndex(m_pressedRow);
    // The recorded state is cleared before buttonClicked runs, so a handler that triggers further
    // mouse handling starts from a clean state.
    m_pressedButton = 0;
    m_pressedRow = QPersistentModelIndex();
    event->accept();
    if (auto* cells = buttons(); same && cells) cells->buttonClicked(row, button);
}

void CustomOutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    QModelIndex row;
    // A quick second click on a button is a click of its own.
    if (const int button = buttonUnder(event, &row)) {
        // Recording the press here lets the following release reach buttonClicked. A press,
        // release, double-click, release sequence therefore gives two clicks.
        m_pressedButton = button;
        m_pressedRow = row;
        return event->accept();
    }
    QTreeView::mouseDoubleClickEvent(event);
}

bool CustomOutlineView::viewportEvent(QEvent* event) {
    // A Leave on the viewport clears the hover just as leaveEvent does for the view itself.
    if (event->type() == QEvent::Leave) setMousePosition(std::nullopt);
    return QTreeView::viewportEvent(event);
}

void CustomOutlineView::scrollContentsBy(int dx, int dy) {
    QTreeView::scrollContentsBy(dx, dy);
    // The rows move under a resting pointer.
    updateHover();
    // The signal is emitted after the hover has been recomputed for the rows' new positions.
    emit contentsScrolled();
}
