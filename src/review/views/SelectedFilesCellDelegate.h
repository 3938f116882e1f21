#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <memory>

class SelectedFilesDataDisplayController;
struct SelectedFilesVCRowData;
class ValueTracker;

// Draws the review outline's rows: group headers on their tinted band, item
// rows with icon, name, file count, size (a spinner while it is being found)
// and the "ok" or "error" mark after a run, nested rows as tree items. The
// line under a row is darker when a group follows. A click on an error mark
// opens the row's error window. While the pointer is over an item row, an
// open button left of its size shows the file in the file manager, or opens
// the login items settings for a login item.
class WhiteTitleButton;

class SelectedFilesCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    SelectedFilesCellDelegate(SelectedFilesDataDisplayController* controller, QObject* parent);
    ~SelectedFilesCellDelegate() override;

    // Where the status mark of a row lies.
    static QRect statusButtonRect(const QRect& row);
    // Where the open button of a row lies: in one column for every row, left
    // of the widest size text drawn so far.
    static QRect openButtonRect(const QRect& row);
    // Shared by every review outline: the widest size text ever drawn.
    static const std::shared_ptr<ValueTracker>& sizeLabelWidthCellTracker();
    // Whether the row may show its open button: never while a removal runs,
    // nor for a Dock icon; a file only while it has a path (not once
    // removed); a login item always.
    static bool isOpenButtonAvailable(const SelectedFilesVCRowData& row, bool isRemovingProcessing);
    // The row under the pointer, while it is over the outline's rows.
    QModelIndex hoveredIndex() const { return m_hovered; }
    bool isOpenButtonShown(const QModelIndex& index) const;
    QString openButtonToolTip(const QModelIndex& index) const;
    // Hides the button, then reveals the file or opens the login items
    // settings; a Dock icon has nothing to open.
    void openButtonPressed(const QModelIndex& index);
    // Colour of the line under an item row.
    static QColor bottomLineColor(bool rowBeforeGroupRow);
    // The spinners of rows still being sized turn while any such row is drawn.
    bool isSpinning() const { return m_spinTimer.isActive(); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintGroup(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintSubRow(QPainter& painter, const QRect& rect, const QModelIndex& index) const;
    void paintSpinner(QPainter& painter, const QRect& rect) const;
    void paintStatusButton(QPainter& painter, const QRect& rect, bool removed) const;
    void setHoveredIndex(const QModelIndex& index);

    // Goes before the outline's viewport, which may still send events here
    // while it is taken down.
    QPointer<SelectedFilesDataDisplayController> m_controller;
    // The viewport whose events this delegate follows, known without asking
    // the outline, which may be half taken down when its viewport's last
    // events arrive.
    QPointer<QWidget> m_viewport;
    mutable QTimer m_spinTimer;
    // The kit's button that draws a row's status mark.
    mutable std::unique_ptr<WhiteTitleButton> m_statusButtonLook;
    mutable int m_spinStep = 0;
    QPersistentModelIndex m_hovered;
};
