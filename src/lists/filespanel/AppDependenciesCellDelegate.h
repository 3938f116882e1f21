#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <map>
#include <memory>

#include "lists/filespanel/AppDependenceCellViews.h"
#include "lists/filespanel/AppDependenciesOutlineModel.h"
#include "lists/filespanel/CustomOutlineView.h"
#include "lists/filespanel/TreeItemCellView.h"
#include "ui-kit/UMTickerScrollView.h"

class CustomOutlineView;
class PopoverWithMessage;

class QWidget;

// What the cells' buttons ask of the panel's controller.
class AppDependenciesCellHandler {
public:
    virtual ~AppDependenciesCellHandler() = default;
    // A found item's check box, a group's check box.
    virtual void checkboxPressedForDepItem(const QModelIndex& row) = 0;
    virtual void checkboxPressedForFolderItem(const QModelIndex& row) = 0;
    // A found item's open button (a question button on login items).
    virtual void openFolderButtonPressed(const QModelIndex& row) = 0;
    // A document type's question button; the button's frame in viewport coordinates.
    virtual void questionExtensionButtonPressed(const QModelIndex& row, const QRect& button) = 0;
};

// The rows of the files outline: each row's background, selection and
// separator (the three row views), then its cell. Clicks on a cell's
// buttons (through the outline) never select the row.
// A group header's question button opens the group's explanation.
class AppDependenciesCellDelegate : public QStyledItemDelegate, public CustomOutlineViewButtons {
    Q_OBJECT
public:
    // The areas of a row that answer a click.
    enum class Part { None, Checkbox, ExpandButton, OpenButton, QuestionButton };

    AppDependenciesCellDelegate(CustomOutlineView* outline, AppDependenciesCellHandler* handler);
    ~AppDependenciesCellDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // The area of the row at a viewport point, and the frame of an area.
    Part partAt(const QModelIndex& index, const QPoint& viewportPoint) const;
    QRect frameOfPart(const QModelIndex& index, Part part) const;
    // Clicks a part of a row as the mouse would (press and release).
    void clickPart(const QModelIndex& index, Part part);
    int buttonAt(const QModelIndex& row, const QPoint& viewportPoint) const override { return int(partAt(row, viewportPoint)); }
    void buttonClicked(const QModelIndex& row, int button) override { act(row, Part(button)); }

    AppDependenceHeaderCellView& headerCell() { return m_headerCell; }
    AppDependenceCellView& itemCell() { return m_itemCell; }
    AppDependenceExtCellView& extCell() { return m_extCell; }
    AppDependenceTreeItemCellView& treeItemCell() { return m_treeItemCell; }

    // What a row's cell shows now.
    AppDependenceHeaderCellView::Content headerContent(const QModelIndex& index) const;
    AppDependenceCellView::Content itemContent(const QModelIndex& index) const;
    AppDependenceExtCellView::Content extContent(const QModelIndex& index) const;
    TreeItemCellView::Content treeItemContent(const QModelIndex& index) const;
    AppDependenceRowViews::RowState rowState(const QModelIndex& index) const;

    // Forgets the icons drawn so far (the rows' objects are read anew).
    void clearIcons() { m_icons.clear(); }

    // The hovered file row's path as a scrolling label over the row, so that
    // the start of a long path can be read; hidden over any other row.
    UMTickerScrollView* pathTicker() const { return m_pathTicker; }

    // The group's explanation under its question button; closed on a click elsewhere.
    void showPopoverForRow(const QModelIndex& index);
    QWidget* popover() const;

private:
    const AppDependenciesOutlineModel* filesModel() const;
    QRect rowRect(const QModelIndex& index) const;
    bool isHovered(const QModelIndex& index) const;
    bool isPopoverShownForRow(const QModelIndex& index) const;
    void act(const QModelIndex& index, Part part);
    void placePathTicker(const QModelIndex& index, bool restart);

    QPointer<CustomOutlineView> m_outline;
    AppDependenciesCellHandler* m_handler;
    AppDependenceHeaderCellView m_headerCell;
    AppDependenceCellView m_itemCell;
    AppDependenceExtCellView m_extCell;
    AppDependenceTreeItemCellView m_treeItemCell;
    // Icons by path, made once per shown row object.
    mutable std::map<const void*, QIcon> m_icons;


    std::shared_ptr<PopoverWithMessage> m_popover;
    const void* m_popoverKey = nullptr;
    QPointer<QWidget> m_popoverAnchor;
    QPointer<UMTickerScrollView> m_pathTicker;
    QPersistentModelIndex m_pathTickerRow;
};
