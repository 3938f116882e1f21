#pragma once

#include <QStyledItemDelegate>
#include <QTimer>

class SelectedFilesDataDisplayController;

// Draws the review outline's rows: group headers on their tinted band, item
// rows with icon, name, file count, size (a spinner while it is being found)
// and the "ok" or "error" mark after a run, nested rows as tree items. The
// line under a row is darker when a group follows. A click on an error mark
// opens the row's error window.
class SelectedFilesCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SelectedFilesCellDelegate(SelectedFilesDataDisplayController* controller, QObject* parent);

    // Where the status mark of a row lies.
    static QRect statusButtonRect(const QRect& row);
    // Colour of the line under an item row.
    static QColor bottomLineColor(bool rowBeforeGroupRow);
    // The spinners of rows still being sized turn while any such row is drawn.
    bool isSpinning() const { return m_spinTimer.isActive(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    void paintGroup(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintSubRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintSpinner(QPainter& painter, const QRect& rect) const;

    SelectedFilesDataDisplayController* m_controller;
    mutable QTimer m_spinTimer;
    mutable int m_spinStep = 0;
};
