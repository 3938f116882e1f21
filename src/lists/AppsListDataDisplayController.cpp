/*
 * Binds the presenter's tree of list items to the outline view. The constructor installs the model
 * and row painter, then wires the view's expand, collapse, check-box and selection signals back to
 * this controller and its delegate. showDataOfPresenter swaps in a new root, hands it to the model
 * and then expands again the nodes whose own flag says expanded; while that replay runs, expansion
 * signals are ignored. The other methods answer queries by walking m_rootItem depth first, and map
 * nodes to rows through the model, where a node under a collapsed parent has no row.
 */
#include "lists/AppsListDataDisplayController.h"

#include "lists/AppsListVC.h"

#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "lists/AppsListContentPresenter.h"
#include "lists/AppsListItemDelegate.h"
#include "lists/AppsListOutlineModel.h"
#include "lists/AppsListOutlineView.h"

// The row painter is created with the view as its Qt parent. The root starts empty, so walks and
// isApplicationsListEmpty work before any presenter has been shown.
AppsListDataDisplayController::AppsListDataDisplayController(AppsListDataDisplayControllerDelegate* delegate,
                                                             AppsListOutlineView* outlineView)
    : m_delegate(delegate),
      m_outlineView(outlineView),
      m_model(new AppsListOutlineModel(this)),
      m_itemDelegate(new AppsListItemDelegate(outlineView)),
      m_rootItem(std::make_shared<RootAppsListItem>()) {
    outlineView->setModel(m_model);
    outlineView->setItemDelegate(m_itemDelegate);
    // Expansion changes made in the view are written back into the node, so they survive the next
    // rebuild of the tree.
    connect(outlineView, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { onItemExpansionChanged(index, true); });
    connect(outlineView, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { onItemExpansionChanged(index, false); });
    // A click on a row's check box goes to the list controller, and only while the delegate still
    // provides one.
    connect(outlineView, &AppsListOutlineView::checkboxClicked, this, [this](const QModelIndex& row) {
        if (!m_delegate) return;
        if (auto* list = m_delegate->applicationsListViewController()) list->checkboxPressedAtRow(row);
    });
    // Both delegate hooks run together, in this order, after the selection has already changed;
    // the "is changing" hook does nothing unless the delegate overrides it.
    connect(outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_delegate) return;
        m_delegate->onOutlineViewSelectionIsChanging(this);
        m_delegate->onOutlineViewSelectionDidChange(this);
    });
}

AppsListDataDisplayController::~AppsListDataDisplayController() = default;

// A null root from the presenter is replaced by an empty one, so m_rootItem is never null. The
// root is stored even when the view is gone, so walks see the new tree. A presenter with sections
// gets start indentation level 1 instead of 0.
void AppsListDataDisplayController::showDataOfPresenter(const AppsListContentPresenter& presenter) {
    m_rootItem = presenter.buildRootItem();
    if (!m_rootItem) m_rootItem = std::make_shared<RootAppsListItem>();
    if (!m_outlineView) return;
    m_outlineView->setStartIndentationLevel(presenter.hasSections() ? 1 : 0);
    // The model must hold the new root before restoreExpansion, because that method walks the
    // model's rows.
    m_model->setRootItem(m_rootItem);
    restoreExpansion();
}

void AppsListDataDisplayController::restoreExpansion() {
    // Only nodes marked expanded are expanded again, without animation; the
    // view lays itself out once afterwards.
    m_restoringExpansion = true;
    // The view's animation setting is saved here and put back once the replay is done.
    const bool animated = m_outlineView->isAnimated();
    m_outlineView->setAnimated(false);
    // The model's rows are the presented tree in its order: walked directly,
    // without looking each item up.
    m_model->forEachRow([this](const QModelIndex& index, const std::shared_ptr<AppsListItem>& item) {
        // Leaves are skipped. A flagged node under a collapsed parent is still expanded in the
        // view, so it appears open once its parent opens.
        if (item->numberOfChildren() > 0 && item->isExpanded()) m_outlineView->expand(index);
    });
    m_outlineView->setAnimated(animated);
    m_restoringExpansion = false;
}

void AppsListDataDisplayController::onItemExpansionChanged(const QModelIndex& index, bool expanded) {
    // While the replay runs, the view's expansion signals are ignored, so the replay leaves the
    // nodes' flags as they were.
    if (m_restoringExpansion) return;
    // An index that the model cannot map to a node is ignored.
    if (auto item = m_model->itemForIndex(index)) item->setIsExpanded(expanded);
}

// Recursive helper: visits each non-null child, then that child's subtree, before moving to the
// next sibling. `stop` is shared by reference across all levels, so a stop set deep in the tree
// also ends every enclosing loop.
void AppsListDataDisplayController::iterateChildrenOfAppsListItemWithBlock(const AppsListItem& item,
                                                                           const ItemBlock& block,
                                                                           bool& stop) const {
    for (int64_t i = 0; !stop && i < item.numberOfChildren(); ++i) {
        std::shared_ptr<AppsListItem> child = item.childAtIndex(i);
        if (!child) continue;
        block(child, stop);
        // Returning here instead of descending keeps the child's subtree from being visited after
        // a stop.
        if (stop) return;
        iterateChildrenOfAppsListItemWithBlock(*child, block, stop);
    }
}

// The root itself is never passed to the block, and a null child is skipped together with its
// subtree. Example: a root with A (children a1, a2) and B is visited as A, a1, a2, B.
void AppsListDataDisplayController::iterateAppsListItemsWithBlock(const ItemBlock& block) const {
    bool stop = false;
    for (int64_t i = 0; !stop && i < m_rootItem->numberOfChildren(); ++i) {
        auto child = m_rootItem->childAtIndex(i);
        if (!child) continue;
        block(child, stop);
        if (stop) return;
        iterateChildrenOfAppsListItemWithBlock(*child, block, stop);
    }
}

void AppsListDataDisplayController::iterateAllAppsContainersWithBlock(
    const std::function<void(const AppsContainerPtr&)>& block) const {
    // Only AppsContainer nodes reach the block, in walk order. Sections and other node kinds are
    // passed over, and this walk has no way to stop early.
    iterateAppsListItemsWithBlock([&](const std::shared_ptr<AppsListItem>& item, bool&) {
        if (auto entry = std::dynamic_pointer_cast<AppsContainer>(item)) block(entry);
    });
}

// Returns true for an empty tree or a tree with no entries. An entry without a dependencies
// container counts as not fully selected, and the first such entry stops the walk.
bool AppsListDataDisplayController::isAllSelected() const {
    bool all = true;
    iterateAppsListItemsWithBlock([&](const std::shared_ptr<AppsListItem>& item, bool& stop) {
        auto entry = std::dynamic_pointer_cast<AppsContainer>(item);
        if (!entry) return;
        auto container = entry->dependenciesContainer();
        if (!container || !container->isAllPossibleSelected()) {
            all = false;
            stop = true;
        }
    });
    return all;
}

// Unlike isAllSelected, this ignores entries without a container. Any non-zero remove state counts
// as a selection: states 0, 0 give true, while states 0, 2 give false and stop at the second
// entry.
bool AppsListDataDisplayController::isAllDeselected() const {
    bool none = true;
    iterateAppsListItemsWithBlock([&](const std::shared_ptr<AppsListItem>& item, bool& stop) {
        auto entry = std::dynamic_pointer_cast<AppsContainer>(item);
        if (!entry) return;
        auto container = entry->dependenciesContainer();
        if (container && container->getRemoveState() != 0) {
            none = false;
            stop = true;
        }
    });
    return none;
}

// Counts only the root's direct children, so a tree that holds nothing but empty sections is not
// empty.
bool AppsListDataDisplayController::isApplicationsListEmpty() const { return m_rootItem->numberOfChildren() == 0; }

// Compares node addresses, so an equal but distinct node is not found.
bool AppsListDataDisplayController::applicationsListContainsItem(const AppsListItem* item) const {
    if (!item) return false;
    bool found = false;
    iterateAppsListItemsWithBlock([&](const std::shared_ptr<AppsListItem>& node, bool& stop) {
        if (node.get() == item) found = stop = true;
    });
    return found;
}

QModelIndex AppsListDataDisplayController::rowOfItem(const AppsListItem* item) const {
    if (!item || !m_outlineView) return {};
    const QModelIndex index = m_model->indexForItem(item);
    // A node inside a collapsed section or group has no row.
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent())
        if (!m_outlineView->isExpanded(parent)) return {};
    return index;
}

void AppsListDataDisplayController::showItem(const AppsListItem* item) {
    const QModelIndex index = rowOfItem(item);
    if (index.isValid()) m_outlineView->scrollTo(index);
}

void AppsListDataDisplayController::selectItem(const AppsListItem* item) {
    const QModelIndex index = rowOfItem(item);
    // Rows without Qt::ItemIsSelectable are left alone. Otherwise the selection is replaced by
    // this single row, which also becomes the current index.
    if (!index.isValid() || !(index.flags() & Qt::ItemIsSelectable)) return;
    m_outlineView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
}

void AppsListDataDisplayController::selectAndShowItem(const AppsListItem* item) {
    // Selecting first means the view scrolls to a row that is already selected. Each step does
    // nothing when the node has no row.
    selectItem(item);
    showItem(item);
}

// Stops at the first entry, in walk order, whose binaries group holds an item for the path exactly
// as given. That entry is selected and shown from inside the walk. An empty path returns false
// without walking the tree.
bool AppsListDataDisplayController::selectAndShowItemWithDependencyPath(const std::string& path) {
    if (path.empty()) return false;
    bool found = false;
    iterateAppsListItemsWithBlock([&](const std::shared_ptr<AppsListItem>& node, bool& stop) {
        auto entry = std::dynamic_pointer_cast<AppsContainer>(node);
        if (!entry) return;
        auto dependencies = entry->getDependencies();
        auto binaries = dependencies ? dependencies->getGroupWithName(AppDependencyGroup::GetBinariesGroupName()) : nullptr;
        if (!binaries || !binaries->getItemWithPath(path)) return;
        selectAndShowItem(entry.get());
        found = stop = true;
    });
    return found;
}

void AppsListDataDisplayController::reloadUnselectedRowViews() {
    // Repaints the whole viewport rather than individual rows.
    if (m_outlineView) m_outlineView->viewport()->update();
}

QModelIndex AppsListDataDisplayController::selectedRowIndex() const {
    if (!m_outlineView) return {};
    // When several rows are selected, the first one the selection model reports is returned.
    const auto rows = m_outlineView->selectionModel()->selectedRows();
    return rows.isEmpty() ? QModelIndex() : rows.front();
}

AppsContainerPtr AppsListDataDisplayController::appItemAtRowIndex(const QModelIndex& row) const {
    // Null for an invalid row or for a node that is not an AppsContainer.
    return std::dynamic_pointer_cast<AppsContainer>(m_model->itemForIndex(row));
}
