#pragma once

#include <QPersistentModelIndex>
#include <QRect>
#include <QTreeView>
#include <cstdint>

class AppsListRowContext;

// The outline of the applications list. It draws its own indentation and
// disclosure triangles, so that with sections shown (start level 1) the
// entries inside a section line up where top-level rows would be and the
// members of a group are indented by one level only. Section rows can be
// neither clicked nor moved onto into the selection.
// Key codes of the keys the list answers.
inline constexpr uint16_t kReturnKeyCode = 36;
inline constexpr uint16_t kSpaceKeyCode = 49;
inline constexpr uint16_t kRightArrowKeyCode = 124;

class AppsListOutlineView : public QTreeView {
    Q_OBJECT
public:
    explicit AppsListOutlineView(QWidget* parent = nullptr);

    int startIndentationLevel() const { return m_startIndentationLevel; }
    void setStartIndentationLevel(int level) { m_startIndentationLevel = level; }
    int indentationPerLevel() const { return m_indentationPerLevel; }

    // The outline level of a row: 0 for the root's children.
    int levelForRow(const QModelIndex& row) const;
    // In the row's own coordinates (x across the viewport, y within the
    // row): the disclosure triangle, and the cell of a column.
    QRect frameOfOutlineCellAtRow(const QModelIndex& row) const;
    QRect frameOfCellAtColumnRow(int column, const QModelIndex& row) const;
    // The check box of an entry row, in viewport coordinates; null while
    // the row shows none.
    QRect checkboxFrameAtRow(const QModelIndex& row) const;
    // The "Uninstall" button of the one-click entry's row, in viewport
    // coordinates; null on every other row.
    QRect uninstallButtonFrameAtRow(const QModelIndex& row) const;
    bool isUninstallButtonHovered(const QModelIndex& row) const;
    bool isUninstallButtonPressed(const QModelIndex& row) const;

    // What the rows show beyond their entries (held, not owned; none paints
    // the plain applications screen).
    const AppsListRowContext* rowContext() const { return m_rowContext; }
    void setRowContext(const AppsListRowContext* context) { m_rowContext = context; }

signals:
    // A left click on the enabled check box of an entry row.
    void checkboxClicked(const QModelIndex& row);
    // A click (press and release) on a row's "Uninstall" button.
    void uninstallButtonClicked(const QModelIndex& row);

protected:
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Return, Right arrow and Space go to the list's controller as
    // "KeyPressedNotification"; the others move through the rows.
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    // The frames as a plain outline draws them, before the start-level shift.
    QRect plainFrameOfOutlineCell(int level) const;
    QRect plainFrameOfCell(int column, int level) const;
    bool isSelectable(const QModelIndex& index) const;
    // The row whose "Uninstall" button is under the point, invalid when none.
    QModelIndex uninstallButtonRowAt(const QPoint& point) const;
    void setHoveredButtonRow(const QModelIndex& row);

    int m_startIndentationLevel = 0;
    int m_indentationPerLevel = 16;
    const AppsListRowContext* m_rowContext = nullptr;
    QPersistentModelIndex m_hoveredButtonRow;
    QPersistentModelIndex m_pressedButtonRow;
};
