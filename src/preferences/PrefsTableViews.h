#pragma once

#include <QLabel>
#include <QPointer>
#include <QSizeF>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <optional>
#include <string>

#include "ui-kit/TableCellViewWithTracking.h"

class QPainter;
class QAbstractItemModel;
class QListView;
class QPushButton;

// The row looks of the preferences tables. A row is drawn in its own
// coordinates, y growing downwards, from its state at the moment of drawing.

// An entry row: white with a light line at its bottom; selected, pale blue.
struct PrefsTableRowView {
    bool rowBeforeGroupRow = false;  // the next row is a group row
    bool selected = false;
    bool nextRowSelected = false;
    bool emphasized = false;  // the table has the keyboard focus

    void setRowBeforeGroupRow(bool value) { rowBeforeGroupRow = value; }
    void drawBackgroundInRect(QPainter& painter, QSizeF size) const;
    void drawSelectionInRect(QPainter& painter, QSizeF size) const;
    void drawSeparatorInRect(QPainter& painter, QSizeF size) const;
    // Background, the selection when selected, then the separator.
    void draw(QPainter& painter, QSizeF size) const;
};

// A section title row.
struct PrefsTableGroupRowView {
    bool selected = false;
    bool nextRowSelected = false;

    void drawBackgroundInRect(QPainter& painter, QSizeF size) const;
    void drawSeparatorInRect(QPainter& painter, QSizeF size) const;
    void draw(QPainter& painter, QSizeF size) const;
};

// A row look offered for other tables: no selection drawn.
struct PreferencesLocationsRowView {
    void drawBackgroundInRect(QPainter& painter, QSizeF size) const;
    void drawSelectionInRect(QPainter&, QSizeF) const {}
};

// Item data roles of the preferences tables' models.
enum PrefsTableRole {
    kPrefsTableGroupRowRole = Qt::UserRole + 1,  // bool: a section title row
    kPrefsTableRowHeightRole,                    // int: the row's height in points
};

// Draws every row of a list view with the row looks above (group rows by
// kPrefsTableGroupRowRole); the cells are the view's index widgets.
class PrefsTableRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit PrefsTableRowDelegate(QListView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListView* m_view;
};

// A preferences table: one column of rows drawn by PrefsTableRowDelegate,
// several rows selectable, nothing editable.
QListView* makePrefsTable(QWidget* parent, const char* objectName, QAbstractItemModel* model);
// The "+" and "-" buttons under a table.
QPushButton* makeTableButton(QWidget* parent, const char* objectName, bool plus);

// The small button that shows an item in the file manager.
QToolButton* makeRevealButton(QWidget* parent, const std::string& toolTip);
// The icon the workspace gives a path, at the given size in points.
QPixmap workspaceIconPixmap(const std::string& path, int size);

// An entry of the skip list table: icon, name, and a reveal button shown
// while the pointer is over the cell and the entry's item exists.
class PrefsTableCellView : public TableCellViewWithTracking {
    Q_OBJECT
public:
    explicit PrefsTableCellView(QWidget* parent = nullptr);

    const std::optional<std::string>& revealPath() const { return m_revealPath; }
    void setRevealPath(std::optional<std::string> path);
    void setName(const std::string& name);
    void setIcon(const QPixmap& icon);
    // The row's selection never changes the cell's look.
    void setBackgroundStyle(int) {}

    QLabel* textField() const { return m_textField; }
    QLabel* imageView() const { return m_imageView; }
    QToolButton* openButton() const { return m_openButton; }

protected:
    void hoverChanged(bool hovered) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void openButtonPressed();
    std::optional<std::string> m_revealPath;
    QLabel* m_imageView;
    QLabel* m_textField;
    QToolButton* m_openButton;
};

// A section title of the skip list table.
class PrefsTableGroupCellView : public TableCellViewWithTracking {
    Q_OBJECT
public:
    explicit PrefsTableGroupCellView(QWidget* parent = nullptr);
    void setTitle(const std::string& title);
    QLabel* textField() const { return m_textField; }

private:
    QLabel* m_textField;
};
