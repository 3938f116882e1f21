/*
 * Builds a lazily read tree of Node objects over one entry for a Qt outline view. Its rows are the
 * entry's groups, each group's found items and the entries inside each found item, then the
 * document types. reloadData rebuilds the top level and every group's children in one model reset.
 * The entries inside a found item are built the first time index or rowCount asks for them.
 * m_nodesByKey maps each shown object's address to its node, which indexForItem and the selection
 * notices use. The nested Listener turns selection notices from groups and items into dataChanged
 * for the check-state role.
 */
#include "lists/filespanel/AppDependenciesOutlineModel.h"

#include <QPointer>
#include <QSize>

#include "catalogue/SupportedFileTypesGroup.h"
#include "foundation/FileItemData.h"
#include "leftovers/AppDependenciesList.h"

// The key is the raw address the variant's shared pointer holds, so an object shown in two
// outlines gives the same key in both; the monostate alternative gives null.
const void* outlineItemKey(const OutlineItem& item) {
    return std::visit(
        [](const auto& value) -> const void* {
            // The branch is compiled only for monostate, which has no get() to call.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>)
                return nullptr;
            else
                return value.get();
        },
        item);
}

// The view-model listener of every group and item the model shows. Groups
// hold it weakly and items strongly, so it points back at the model only
// through a guarded pointer.
class AppDependenciesOutlineModel::Listener : public AppDependencyItemViewModelListener,
                                              public AppDependencyGroupViewModelListener {
public:
    // QPointer turns into null when the model is destroyed, so a notice arriving after that is
    // dropped instead of calling a freed model.
    explicit Listener(AppDependenciesOutlineModel* model) : m_model(model) {}
    void onDependecyItemSelectionDidChange(const std::shared_ptr<AppDependencyItem>& item) override {
        if (m_model && item) m_model->itemSelectionDidChange(item.get());
    }
    void onGroupSelectionDidChange(const std::shared_ptr<AppDependencyGroup>& group) override {
        if (m_model && group) m_model->groupSelectionDidChange(group.get());
    }

private:
    QPointer<AppDependenciesOutlineModel> m_model;
};

// One listener per model, made once: releaseListeners recognises this model's objects by comparing
// against this exact pointer.
AppDependenciesOutlineModel::AppDependenciesOutlineModel(QObject* parent)
    : QAbstractItemModel(parent), m_listener(std::make_shared<Listener>(this)) {}

// Unhooks the groups and items still pointing at this model's listener before the nodes that list
// them are freed.
AppDependenciesOutlineModel::~AppDependenciesOutlineModel() { releaseListeners(); }

// The case numbers follow the alternative order of OutlineItem (0 is monostate), so reordering
// that variant changes every kind this returns.
AppDependenciesOutlineModel::Kind AppDependenciesOutlineModel::kindOf(const OutlineItem& item) {
    switch (item.index()) {
        case 1: return Kind::Group;
        case 2: return Kind::FileTypesGroup;
        case 3: return Kind::Item;
        case 4: return Kind::FileType;
        case 5: return Kind::TreeItem;
        default: return Kind::None;
    }
}

void AppDependenciesOutlineModel::releaseListeners() {
    // Only the objects still listening to this model let go of it: another
    // panel may have taken an item over since.
    for (const auto& [key, node] : m_nodesByKey) {
        // Only groups and items carry a view-model listener; document types and folder entries are
        // skipped.
        if (auto* group = std::get_if<std::shared_ptr<AppDependencyGroup>>(&node->item)) {
            if ((*group)->viewModelListener() == m_listener) (*group)->setViewModelListener(nullptr);
        } else if (auto* item = std::get_if<std::shared_ptr<AppDependencyItem>>(&node->item)) {
            if ((*item)->viewModelListener() == m_listener) (*item)->setViewModelListener(nullptr);
        }
    }
}

void AppDependenciesOutlineModel::reloadData() {
    // The reset begins before any node is freed, because views hold Node pointers inside their
    // indexes.
    beginResetModel();
    // Listeners are released while m_nodesByKey still lists every shown object; after the clear
    // there would be no way to find them.
    releaseListeners();
    m_nodesByKey.clear();
    m_root.children.clear();
    m_root.childrenRead = false;
    if (m_appItem) {
        if (auto list = m_appItem->getDependencies()) {
            for (const auto& name : list->buildOrderedNamesOfGroups())
                if (auto group = list->getGroupWithName(name)) addNode(m_root, group);
        }
        // The document-types row is added last and only when the entry declares at least one type.
        if (auto types = m_appItem->getSupportedFileTypesGroup(); types && !types->fileTypes().empty())
            addNode(m_root, types);
        // Each top row's children are built now, so every found item is in m_nodesByKey for
        // notices and expandableIndexes. The entries inside found items are still left unread
        // until asked for.
        for (auto& groupNode : m_root.children) readChildren(*groupNode);
    }
    // The root is marked read so readChildren skips it; its monostate item would match no branch
    // in any case.
    m_root.childrenRead = true;
    endResetModel();
}

// Mutates only mutable members, which lets the const Qt accessors build rows lazily.
void AppDependenciesOutlineModel::addNode(Node& parent, OutlineItem item) const {
    auto node = std::make_unique<Node>();
    node->item = std::move(item);
    node->parent = &parent;
    // The row is the child's position, taken before the push; parent() and createIndex rely on it
    // matching the vector slot.
    node->row = int(parent.children.size());
    // emplace keeps an existing entry, so if one object appears twice, lookups find its first
    // node.
    m_nodesByKey.emplace(outlineItemKey(node->item), node.get());
    // An object has one view-model listener slot, so showing it here takes it over from any other
    // outline; releaseListeners later clears only slots still holding this model's listener.
    if (auto* group = std::get_if<std::shared_ptr<AppDependencyGroup>>(&node->item))
        (*group)->setViewModelListener(m_listener);
    else if (auto* depItem = std::get_if<std::shared_ptr<AppDependencyItem>>(&node->item))
        (*depItem)->setViewModelListener(m_listener);
    parent.children.push_back(std::move(node));
}

void AppDependenciesOutlineModel::readChildren(Node& node) const {
    // Runs once per node per reload. The flag is set before any children are added, so a
    // re-entrant call cannot add them twice.
    if (node.childrenRead) return;
    node.childrenRead = true;
    if (auto* group = std::get_if<std::shared_ptr<AppDependencyGroup>>(&node.item)) {
        // Items are fetched by position from 0 to count−1; a null item is skipped and does not
        // leave a gap in rows.
        for (int64_t i = 0; i < (*group)->getCountOfItems(); ++i)
            if (auto item = (*group)->getItemWithIndex(i)) addNode(node, item);
    } else if (auto* types = std::get_if<std::shared_ptr<SupportedFileTypesGroup>>(&node.item)) {
        for (const auto& type : (*types)->fileTypes())
            if (type) addNode(node, type);
    } else if (auto* item = std::get_if<std::shared_ptr<AppDependencyItem>>(&node.item)) {
        // A found item without file data or without a sub-item tree gets no children but still
        // counts as read. Folder-entry and document-type nodes match no branch, so only one level
        // of entries below a found item is shown.
        const auto& data = (*item)->getFileItemData();
        const auto tree = data ? data->subItems() : nullptr;
        if (!tree) return;
        for (int64_t i = 0; i < tree->countOfItems(); ++i)
            if (auto entry = tree->itemAtIndex(i)) addNode(node, entry);
    }
}

// Follows the same path as readChildren to the sub-item tree, without building nodes; it gives 0
// when the data or the tree is missing.
int64_t AppDependenciesOutlineModel::countOfSubItems(const AppDependencyItem& item) {
    const auto& data = item.getFileItemData();
    const auto tree = data ? data->subItems() : nullptr;
    return tree ? tree->countOfItems() : 0;
}

// An invalid index stands for the root; a valid one carries the Node pointer given to createIndex,
// which is only valid until the next reset.
AppDependenciesOutlineModel::Node* AppDependenciesOutlineModel::nodeOf(const QModelIndex& index) const {
    if (!index.isValid()) return &m_root;
    return static_cast<Node*>(index.internalPointer());
}

OutlineItem AppDependenciesOutlineModel::itemForIndex(const QModelIndex& index) const {
    // An index from another model yields monostate instead of reading that model's internal
    // pointer as a Node.
    if (!index.isValid() || index.model() != this) return {};
    return nodeOf(index)->item;
}

// Only nodes built so far are found. A null key, which is what monostate gives, returns an invalid
// index.
QModelIndex AppDependenciesOutlineModel::indexForKey(const void* key) const {
    if (!key) return {};
    auto it = m_nodesByKey.find(key);
    if (it == m_nodesByKey.end()) return {};
    return createIndex(it->second->row, 0, it->second);
}

QModelIndex AppDependenciesOutlineModel::indexForItem(const OutlineItem& item) const {
    return indexForKey(outlineItemKey(item));
}

bool AppDependenciesOutlineModel::isItemRememberedExpanded(const OutlineItem& item) {
    // The expanded flag lives on the objects themselves, so it outlasts reloads and is shared by
    // every outline that shows the same object; document types and folder entries have none and
    // report false.
    if (auto* group = std::get_if<std::shared_ptr<AppDependencyGroup>>(&item)) return (*group)->isOutlineViewItemExpanded();
    if (auto* types = std::get_if<std::shared_ptr<SupportedFileTypesGroup>>(&item))
        return (*types)->isOutlineViewItemExpanded();
    if (auto* depItem = std::get_if<std::shared_ptr<AppDependencyItem>>(&item))
        return (*depItem)->isOutlineViewItemExpanded();
    return false;
}

void AppDependenciesOutlineModel::setItemRememberedExpanded(const OutlineItem& item, bool expanded) {
    if (auto* group = std::get_if<std::shared_ptr<AppDependencyGroup>>(&item))
        (*group)->setIsOutlineViewItemExpanded(expanded);
    else if (auto* types = std::get_if<std::shared_ptr<SupportedFileTypesGroup>>(&item))
        (*types)->setIsOutlineViewItemExpanded(expanded);
    else if (auto* depItem = std::get_if<std::shared_ptr<AppDependencyItem>>(&item))
        (*depItem)->setIsOutlineViewItemExpanded(expanded);
}

// The order is each top row followed by its found-item children, so a parent is always listed
// before its children. The document-types group's children are file types, so none of them is
// listed.
std::vector<QModelIndex> AppDependenciesOutlineModel::expandableIndexes() const {
    std::vector<QModelIndex> indexes;
    for (const auto& group : m_root.children) {
        indexes.push_back(createIndex(group->row, 0, group.get()));
        readChildren(*group);
        for (const auto& child : group->children)
            if (kindOf(child->item) == Kind::Item) indexes.push_back(createIndex(child->row, 0, child.get()));
    }
    return indexes;
}

QModelIndex AppDependenciesOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    // Only column 0 exists; any other column or a negative row has no index.
    if (column != 0 || row < 0) return {};
    Node* node = nodeOf(parent);
    // This is where folder entries are first built: asking for a child of a found item reads it.
    readChildren(*node);
    if (row >= int(node->children.size())) return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex AppDependenciesOutlineModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    Node* parent = nodeOf(child)->parent;
    // Rows under the root report an invalid parent, as Qt expects for top-level rows.
    if (!parent || parent == &m_root) return {};
    return createIndex(parent->row, 0, parent);
}

int AppDependenciesOutlineModel::rowCount(const QModelIndex& parent) const {
    // By Qt convention only column 0 has children.
    if (parent.isValid() && parent.column() != 0) return 0;
    Node* node = nodeOf(parent);
    readChildren(*node);
    return int(node->children.size());
}

int AppDependenciesOutlineModel::columnCount(const QModelIndex&) const { return 1; }

bool AppDependenciesOutlineModel::hasChildren(const QModelIndex& parent) const {
    // For the root the answer comes from the nodes already built, without reading anything.
    if (!parent.isValid()) return !m_root.children.empty();
    // Groups and found items are expandable even with nothing inside: the
    // cell hides the expand button of an empty one.
    switch (kindOf(parent)) {
        case Kind::Group:
        case Kind::FileTypesGroup:
        case Kind::Item: return true;
        default: return false;
    }
}

QVariant AppDependenciesOutlineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const OutlineItem item = itemForIndex(index);
    // UserRole hands out the whole variant, which the metatype declaration in the header makes
    // storable in a QVariant.
    if (role == Qt::UserRole) return QVariant::fromValue(item);
    // Width 0 leaves the width to the view, so only the row height is set for each kind.
    if (role == Qt::SizeHintRole) {
        switch (kindOf(item)) {
            case Kind::Group:
            case Kind::FileTypesGroup: return QSize(0, kGroupRowHeight);
            case Kind::Item: return QSize(0, kItemRowHeight);
            case Kind::FileType: return QSize(0, kFileTypeRowHeight);
            case Kind::TreeItem: return QSize(0, kTreeItemRowHeight);
            case Kind::None: return {};
        }
    }
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        if (auto* group = std::get_if<std::shared_ptr<AppDependencyGroup>>(&item))
            return QString::fromStdString((*group)->localizedName());
        if (std::holds_alternative<std::shared_ptr<SupportedFileTypesGroup>>(item))
            return QString::fromStdString(SupportedFileTypesGroup::localizedGroupName());
        if (auto* depItem = std::get_if<std::shared_ptr<AppDependencyItem>>(&item))
            return QString::fromStdString((*depItem)->getName());
        if (auto* type = std::get_if<AppItemSupportedFileType::Ptr>(&item))
            return QString::fromStdString((*type)->getDescription());
        if (auto* entry = std::get_if<std::shared_ptr<const SimpleFileTreeItem>>(&item))
            return QString::fromStdString((*entry)->name());
    }
    if (role == Qt::CheckStateRole) {
        if (auto* group = std::get_if<std::shared_ptr<AppDependencyGroup>>(&item)) {
            // A group maps to three states: all selected gives Checked, partly selected gives
            // PartiallyChecked, and anything else gives Unchecked. A found item has only two
            // states; other kinds return no check state.
            const REMOVE_STATE state = (*group)->getRemoveState();
            return state == REMOVE_STATE_ALL_SELECTED       ? Qt::Checked
                   : state == REMOVE_STATE_PARTLY_SELECTED ? Qt::PartiallyChecked
                                                            : Qt::Unchecked;
        }
        if (auto* depItem = std::get_if<std::shared_ptr<AppDependencyItem>>(&item))
            return (*depItem)->isSelectedForRemove() ? Qt::Checked : Qt::Unchecked;
    }
    return {};
}

Qt::ItemFlags AppDependenciesOutlineModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // No ItemIsUserCheckable and no setData: the view cannot change a tick through the model, and
    // ticks go through the controller's check-box handlers.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void AppDependenciesOutlineModel::emitRowChanged(Node* node) {
    // The root has no index of its own, so asking to redraw it does nothing.
    if (!node || node == &m_root) return;
    const QModelIndex index = createIndex(node->row, 0, node);
    // Only the check-state role is reported, so views redraw the tick without asking for text or
    // size again.
    emit dataChanged(index, index, {Qt::CheckStateRole});
}

// The item's row and its parent row are both redrawn, because a group's tri-state tick comes from
// its items.
void AppDependenciesOutlineModel::itemSelectionDidChange(const AppDependencyItem* item) {
    auto it = m_nodesByKey.find(item);
    if (it == m_nodesByKey.end()) return;
    emitRowChanged(it->second);
    emitRowChanged(it->second->parent);
}

// Only the group's own row is redrawn, not the rows of its items.
void AppDependenciesOutlineModel::groupSelectionDidChange(const AppDependencyGroup* group) {
    auto it = m_nodesByKey.find(group);
    if (it == m_nodesByKey.end()) return;
    emitRowChanged(it->second);
}
