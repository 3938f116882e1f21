#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "leftovers/AppsContainer.h"
#include "lists/AppsListOutlineView.h"
#include "lists/RootAppsListItem.h"

class AppsListContentPresenter;
class AppsListDataDisplayController;
class AppsListItemDelegate;
class AppsListOutlineModel;
class AppsListVC;
class QModelIndex;

class AppsListDataDisplayControllerDelegate {
public:
    virtual ~AppsListDataDisplayControllerDelegate() = default;
    virtual AppsListVC* applicationsListViewController() = 0;
    virtual void onOutlineViewSelectionIsChanging(AppsListDataDisplayController* /*controller*/) {}
    virtual void onOutlineViewSelectionDidChange(AppsListDataDisplayController* controller) = 0;
};

// Shows the presenter's tree in the list outline: it owns the outline's
// model and row painter, keeps the expansion of sections and groups in their
// nodes so that it survives every rebuild, forwards selection changes, and
// offers the list controller its walks over the tree and its row helpers.
// Main thread only.
class AppsListDataDisplayController : public QObject {
    Q_OBJECT
public:
    using ItemBlock = std::function<void(const std::shared_ptr<AppsListItem>& item, bool& stop)>;

    AppsListDataDisplayController(AppsListDataDisplayControllerDelegate* delegate, AppsListOutlineView* outlineView);
    ~AppsListDataDisplayController() override;

    AppsListOutlineView* outlineView() const { return m_outlineView; }
    AppsListOutlineModel* model() const { return m_model; }
    const std::shared_ptr<RootAppsListItem>& rootItem() const { return m_rootItem; }

    void showDataOfPresenter(const AppsListContentPresenter& presenter);

    // Depth first, pre-order, over every node below the root, shown or not;
    // setting `stop` ends the whole walk.
    void iterateAppsListItemsWithBlock(const ItemBlock& block) const;
    void iterateAllAppsContainersWithBlock(const std::function<void(const AppsContainerPtr&)>& block) const;
    bool isAllSelected() const;
    bool isAllDeselected() const;
    bool isApplicationsListEmpty() const;
    // Whether the very node is in the tree.
    bool applicationsListContainsItem(const AppsListItem* item) const;

    // Rows: nothing happens for a node without a row.
    void showItem(const AppsListItem* item);
    void selectItem(const AppsListItem* item);
    void selectAndShowItem(const AppsListItem* item);
    // Selects and shows the entry whose executables hold the path.
    bool selectAndShowItemWithDependencyPath(const std::string& path);
    // Redraws the visible rows whose separators depend on the selection.
    void reloadUnselectedRowViews();

    // The selected row (invalid when none) and the entry of a row (nothing
    // for a section row or no row).
    QModelIndex selectedRowIndex() const;
    AppsContainerPtr appItemAtRowIndex(const QModelIndex& row) const;
    // The row of a node, invalid when it has none (inside a collapsed parent).
    QModelIndex rowOfItem(const AppsListItem* item) const;

private:
    void iterateChildrenOfAppsListItemWithBlock(const AppsListItem& item, const ItemBlock& block, bool& stop) const;
    void onItemExpansionChanged(const QModelIndex& index, bool expanded);
    void restoreExpansion();

    AppsListDataDisplayControllerDelegate* m_delegate;
    QPointer<AppsListOutlineView> m_outlineView;
    AppsListOutlineModel* m_model;
    AppsListItemDelegate* m_itemDelegate;
    std::shared_ptr<RootAppsListItem> m_rootItem;
    bool m_restoringExpansion = false;
};
