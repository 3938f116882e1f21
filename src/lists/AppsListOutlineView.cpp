/*
 * A QTreeView that draws its own indentation and disclosure triangles, and hit-tests the
 * delegate's "Uninstall" button and check box. The frame methods compute cell rectangles from a
 * row's outline level, shifted left by m_startIndentationLevel. The hit tests ask the delegate's
 * entryLayout, so they match what is painted. The pressed and hovered button rows are held as
 * persistent indexes, so uninstallButtonClicked fires only when press and release both land on the
 * same button. Keyboard moves and selection skip rows that are not selectable. Return, Right and
 * Space go out as key-press notifications.
 */
#include "lists/AppsListOutlineView.h"

#include "foundation/AppNotification.h"
#include "lists/AppsListItemDelegate.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

AppsListOutlineView::AppsListOutlineView(QWidget* parent) : QTreeView(parent) {
    // The indentation and the triangles are drawn here, not by QTreeView.
    setIndentation(0);
    setRootIsDecorated(false);
    setHeaderHidden(true);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAnimated(false);
    // Row heights differ (sections 30, entries 62), so scrolling is by pixel rather than by row.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Tracking lets mouseMoveEvent arrive with no button held, which the hover highlight on the
    // button needs.
    setMouseTracking(true);
}

int AppsListOutlineView::levelForRow(const QModelIndex& row) const {
    int level = 0;
    // Counts ancestors: a top-level row is 0 and a group member under it is 1.
    for (QModelIndex parent = row.parent(); parent.isValid(); parent = parent.parent()) ++level;
    return level;
}

QRect AppsListOutlineView::plainFrameOfOutlineCell(int level) const {
    // The level's own indentation slot: level 1 with 16 per level gives x 16 to 31. Height is 0
    // here; callers set it from the row.
    return {level * m_indentationPerLevel, 0, m_indentationPerLevel, 0};
}

QRect AppsListOutlineView::plainFrameOfCell(int column, int level) const {
    // Column 0 starts after the triangle slot, so level 0 starts at x 16. The width is clamped at
    // 0 when the indentation passes the column's right edge.
    const int x = column == 0 ? (level + 1) * m_indentationPerLevel : columnViewportPosition(column);
    const int right = columnViewportPosition(column) + columnWidth(column);
    return {x, 0, std::max(0, right - x), 0};
}

QRect AppsListOutlineView::frameOfOutlineCellAtRow(const QModelIndex& row) const {
    const int level = levelForRow(row);
    QRect frame = plainFrameOfOutlineCell(level);
    frame.setHeight(visualRect(row).height());
    // With start level 1, a level-1 triangle moves from x 16 to 0. Level-0 section rows are not
    // shifted.
    if (m_startIndentationLevel >= 1 && level >= m_startIndentationLevel)
        frame.translate(-m_indentationPerLevel * m_startIndentationLevel, 0);
    return frame;
}

QRect AppsListOutlineView::frameOfCellAtColumnRow(int column, const QModelIndex& row) const {
    const int level = levelForRow(row);
    QRect frame = plainFrameOfCell(column, level);
    frame.setHeight(visualRect(row).height());
    // Only the left edge moves, so the cell widens and keeps its right edge: at level 1 with start
    // level 1, column 0 spans from 16 instead of 32.
    if (column == 0 && m_startIndentationLevel >= 1 && level >= m_startIndentationLevel) {
        const int shift = m_indentationPerLevel * m_startIndentationLevel;
        frame.setLeft(frame.left() - shift);
    }
    return frame;
}

void AppsListOutlineView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
    // Only rows with children get a triangle. It points down when the row is expanded and right
    // when it is collapsed, centred in the outline cell at the row's vertical middle.
    if (!model() || !model()->hasChildren(index)) return;
    const QRect cell = frameOfOutlineCellAtRow(index).translated(0, rect.top());
    const QPointF centre(cell.center().x() + 0.5, rect.top() + rect.height() / 2.0);
    QPainterPath triangle;
    if (isExpanded(index)) {
        triangle.moveTo(centre + QPointF(-4, -2));
        triangle.lineTo(centre + QPointF(4, -2));
        triangle.lineTo(centre + QPointF(0, 3));
    } else {
        triangle.moveTo(centre + QPointF(-2, -4));
        triangle.lineTo(centre + QPointF(3, 0));
        triangle.lineTo(centre + QPointF(-2, 4));
    }
    triangle.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(triangle, QColor(128, 128, 128));
    painter->restore();
}

namespace {
AppsListItemDelegate* itemDelegateOf(const AppsListOutlineView* view) {
    // A delegate of any other class yields null, so every frame query below returns a null rect
    // and no hit test succeeds.
    return qobject_cast<AppsListItemDelegate*>(view->itemDelegate());
}
}  // namespace

QRect AppsListOutlineView::checkboxFrameAtRow(const QModelIndex& row) const {
    auto* delegate = itemDelegateOf(this);
    if (!delegate || !row.isValid()) return {};
    const auto layout = delegate->entryLayout(row);
    // A null QRect contains no point, so callers can test contains() without checking whether the
    // check box is shown.
    return layout.showsCheckbox ? layout.checkbox : QRect();
}

QRect AppsListOutlineView::uninstallButtonFrameAtRow(const QModelIndex& row) const {
    auto* delegate = itemDelegateOf(this);
    if (!delegate || !row.isValid()) return {};
    const auto layout = delegate->entryLayout(row);
    return layout.showsUninstallButton ? layout.uninstallButton : QRect();
}

bool AppsListOutlineView::isUninstallButtonHovered(const QModelIndex& row) const {
    return row.isValid() && m_hoveredButtonRow == row;
}

bool AppsListOutlineView::isUninstallButtonPressed(const QModelIndex& row) const {
    // Shown pressed only while the pointer is still over the button, so dragging off it shows the
    // button unpressed.
    return row.isValid() && m_pressedButtonRow == row && m_hoveredButtonRow == row;
}

QModelIndex AppsListOutlineView::uninstallButtonRowAt(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return {};
    return uninstallButtonFrameAtRow(index).contains(point) ? index : QModelIndex();
}

void AppsListOutlineView::setHoveredButtonRow(const QModelIndex& row) {
    // Both the old and the new rows are repainted, so the highlight moves rather than being left
    // behind.
    if (QModelIndex(m_hoveredButtonRow) == row) return;
    if (m_hoveredButtonRow.isValid()) viewport()->update(visualRect(m_hoveredButtonRow));
    m_hoveredButtonRow = row;
    if (row.isValid()) viewport()->update(visualRect(row));
}

void AppsListOutlineView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    // Order of hit tests: the button, then the check box, then the triangle cell, then QTreeView's
    // default handling. Section rows return no check state, so they skip the check box test.
    if (event->button() == Qt::LeftButton) {
        // The button takes the click; the row keeps its selection.
        if (const QModelIndex buttonRow = uninstallButtonRowAt(point); buttonRow.isValid()) {
            m_pressedButtonRow = buttonRow;
            setHoveredButtonRow(buttonRow);
            viewport()->update(visualRect(buttonRow));
            event->accept();
            return;
        }
        // A disabled or hidden check box is no target: the click selects the row.
        auto* delegate = itemDelegateOf(this);
        if (index.isValid() && delegate && index.data(Qt::CheckStateRole).isValid()) {
            const auto layout = delegate->entryLayout(index);
            if (layout.showsCheckbox && layout.checkboxEnabled && layout.checkbox.contains(point)) {
                event->accept();
                emit checkboxClicked(index);
                return;
            }
        }
    }
    // A click on the triangle cell toggles expansion and is accepted, so it does not also change
    // the selection.
    if (index.isValid() && model() && model()->hasChildren(index) && event->button() == Qt::LeftButton) {
        const QRect row = visualRect(index);
        if (frameOfOutlineCellAtRow(index).translated(0, row.top()).contains(point)) {
            setExpanded(index, !isExpanded(index));
            event->accept();
            return;
        }
    }
    QTreeView::mousePressEvent(event);
}

void AppsListOutlineView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // Returning without calling the base class keeps a held button press from turning into drag
    // selection.
    if (m_pressedButtonRow.isValid()) {
        // While pressed, the button is highlighted only with the pointer over it.
        const bool over = uninstallButtonFrameAtRow(m_pressedButtonRow).contains(point);
        setHoveredButtonRow(over ? QModelIndex(m_pressedButtonRow) : QModelIndex());
        event->accept();
        return;
    }
    setHoveredButtonRow(uninstallButtonRowAt(point));
    QTreeView::mouseMoveEvent(event);
}

void AppsListOutlineView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressedButtonRow.isValid() && event->button() == Qt::LeftButton) {
        // The pressed row is cleared before the signal is emitted, so a slot that rebuilds the
        // list finds no stale pressed row. A row removed since the press copies out as an invalid
        // index and emits nothing.
        const QModelIndex row = m_pressedButtonRow;
        m_pressedButtonRow = QPersistentModelIndex();
        event->accept();
        if (row.isValid()) {
            viewport()->update(visualRect(row));
            // Released outside the button: nothing happens, as with any button.
            if (uninstallButtonFrameAtRow(row).contains(event->position().toPoint())) emit uninstallButtonClicked(row);
        }
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void AppsListOutlineView::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click on the button or the check box is a second click, not an opening.
    const QPoint point = event->position().toPoint();
    const QModelIndex index = indexAt(point);
    if (index.isValid() && (uninstallButtonFrameAtRow(index).contains(point) ||
                            checkboxFrameAtRow(index).contains(point))) {
        // Replaying the event as a press gives the button and the check box the same handling as a
        // single click.
        mousePressEvent(event);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void AppsListOutlineView::leaveEvent(QEvent* event) {
    // Clearing the hover here keeps the highlight from staying on after the pointer leaves the
    // list.
    setHoveredButtonRow({});
    QTreeView::leaveEvent(event);
}

bool AppsListOutlineView::isSelectable(const QModelIndex& index) const {
    return index.isValid() && (index.flags() & Qt::ItemIsSelectable);
}

QModelIndex AppsListOutlineView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Keys step over section rows, as clicks do.
    const QModelIndex start = currentIndex();
    QModelIndex next = QTreeView::moveCursor(cursorAction, modifiers);
    // The walk continues in the direction of the move: Home walks down from the first row and End
    // walks up from the last. Other actions that land on a section keep the current row. Running
    // off either end, or getting no progress from indexAbove or indexBelow, also keeps the current
    // row.
    while (next.isValid() && !isSelectable(next)) {
        const QModelIndex previous = next;
        if (cursorAction == MoveUp || cursorAction == MovePageUp || cursorAction == MoveEnd)
            next = indexAbove(next);
        else if (cursorAction == MoveDown || cursorAction == MovePageDown || cursorAction == MoveHome)
            next = indexBelow(next);
        else
            return start;
        if (!next.isValid() || next == previous) return start;
    }
    return next.isValid() ? next : start;
}

QItemSelectionModel::SelectionFlags AppsListOutlineView::selectionCommand(const QModelIndex& index,
                                                                         const QEvent* event) const {
    // Sections get NoUpdate, so clicking one leaves the selection as it was; invalid indexes go to
    // the base class unchanged.
    if (index.isValid() && !isSelectable(index)) return QItemSelectionModel::NoUpdate;
    return QTreeView::selectionCommand(index, event);
}

void AppsListOutlineView::keyPressEvent(QKeyEvent* event) {
    uint16_t code = 0;
    // Return and Enter share one code. These three keys are accepted here and never reach
    // QTreeView's own handling of them.
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            code = kReturnKeyCode;
            break;
        case Qt::Key_Right:
            code = kRightArrowKeyCode;
            break;
        case Qt::Key_Space:
            code = kSpaceKeyCode;
            break;
        default:
            QTreeView::keyPressEvent(event);
            return;
    }
    event->accept();
    AppNotification::CreateKeyPressedNotificationWithCode(code);
}
