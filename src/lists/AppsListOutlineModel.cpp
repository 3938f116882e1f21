/*
 * Builds a Qt item model by copying one tree of list items into nodes each time setRootItem runs.
 * setRootItem resets the model and walks the root's items depth-first through addChildren. Every
 * node lives in m_nodes, and each QModelIndex carries its node's address as the internal pointer.
 * index, parent, rowCount, data and flags then read only those nodes, with m_top standing for the
 * invisible root. indexForItem fills its item-to-node map lazily, on the first call after a reset.
 */
#include "lists/AppsListOutlineModel.h"

#include "lists/AppsListSection.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/DependenciesContainerProtocol.h"

AppsListOutlineModel::AppsListOutlineModel(QObject* parent) : QAbstractItemModel(parent) {}
AppsListOutlineModel::~AppsListOutlineModel() = default;

bool AppsListOutlineModel::isSection(const AppsListItem* item) {
    return dynamic_cast<const AppsListSection*>(item) != nullptr;
}

// Appending to a deque never moves the elements already stored, so the parent and children
// pointers taken from earlier nodes stay valid while the tree grows.
AppsListOutlineModel::Node& AppsListOutlineModel::newNode(std::shared_ptr<AppsListItem> item, Node* parent, int row) {
    Node& node = m_nodes.emplace_back();
    node.item = std::move(item);
    node.parent = parent;
    node.row = row;
    return node;
}

// Depth-first: a child's node is appended before its own children, so m_nodes holds every parent
// before its descendants. A negative count reserves nothing and runs no iterations.
void AppsListOutlineModel::addChildren(Node& node) {
    const int64_t count = node.item->numberOfChildren();
    node.children.reserve(size_t(std::max<int64_t>(count, 0)));
    for (int64_t i = 0; i < count; ++i) {
        std::shared_ptr<AppsListItem> child = node.item->childAtIndex(i);
        if (!child) continue;
        // Rows come from children.size(), not from i, so skipped null children leave no gaps:
        // children [a, null, b] get rows 0 and 1.
        Node& childNode = newNode(std::move(child), &node, int(node.children.size()));
        // isSection is never set below the top level; a child that is not an AppsContainer keeps a
        // null entry, and data answers nothing for it.
        childNode.entry = dynamic_cast<const AppsContainer*>(childNode.item.get());
        addChildren(childNode);
        node.children.push_back(&childNode);
    }
}

// The reset must begin before the nodes are cleared, because live indexes hold raw pointers into
// m_nodes. m_nodesByItem is cleared with them because it stores the same addresses. A null root
// leaves an empty model.
void AppsListOutlineModel::setRootItem(std::shared_ptr<RootAppsListItem> root) {
    beginResetModel();
    m_root = std::move(root);
    m_top.children.clear();
    m_nodesByItem.clear();
    m_nodesByItemBuilt = false;
    m_nodes.clear();
    if (m_root) {
        m_top.children.reserve(m_root->items().size());
        for (const auto& item : m_root->items()) {
            if (!item) continue;
            Node& node = newNode(item, nullptr, int(m_top.children.size()));
            node.isSection = isSection(item.get());
            if (!node.isSection) node.entry = dynamic_cast<const AppsContainer*>(item.get());
            addChildren(node);
            m_top.children.push_back(&node);
        }
    }
    endResetModel();
}

const AppsListOutlineModel::Node* AppsListOutlineModel::nodeOf(const QModelIndex& index) const {
    // An invalid index maps to m_top, so index() and rowCount() with the root as parent read the
    // top-level rows.
    return index.isValid() ? static_cast<const Node*>(index.internalPointer()) : &m_top;
}

std::shared_ptr<AppsListItem> AppsListOutlineModel::itemForIndex(const QModelIndex& index) const {
    return index.isValid() ? nodeOf(index)->item : nullptr;
}

QModelIndex AppsListOutlineModel::indexForItem(const AppsListItem* item) const {
    // The map is valid only until the next setRootItem, which clears it and resets the flag. An
    // item absent from the tree yields an invalid index.
    if (!m_nodesByItemBuilt) {
        // The first node of an item answers, as the tree's order meets it.
        m_nodesByItem.reserve(m_nodes.size());
        for (const Node& node : m_nodes) m_nodesByItem.emplace(node.item.get(), &node);
        m_nodesByItemBuilt = true;
    }
    auto it = m_nodesByItem.find(item);
    if (it == m_nodesByItem.end()) return {};
    return createIndex(it->second->row, 0, const_cast<Node*>(it->second));
}

void AppsListOutlineModel::forEachRow(
    const std::function<void(const QModelIndex&, const std::shared_ptr<AppsListItem>&)>& block) const {
    // The deque's insertion order is the pre-order walk of setRootItem, which gives the
    // parent-before-children order.
    for (const Node& node : m_nodes) block(createIndex(node.row, 0, const_cast<Node*>(&node)), node.item);
}

QModelIndex AppsListOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    const Node* node = nodeOf(parent);
    // Only column 0 exists; any other column, or a row outside the children, gives an invalid
    // index.
    if (column != 0 || row < 0 || row >= int(node->children.size())) return {};
    return createIndex(row, 0, node->children[size_t(row)]);
}

QModelIndex AppsListOutlineModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const Node* parent = nodeOf(child)->parent;
    // Top-level nodes have a null parent and report the invalid root index as their parent, as Qt
    // expects.
    if (!parent || parent == &m_top) return {};
    return createIndex(parent->row, 0, const_cast<Node*>(parent));
}

int AppsListOutlineModel::rowCount(const QModelIndex& parent) const {
    // By Qt convention, only column 0 items have children.
    if (parent.column() > 0) return 0;
    return int(nodeOf(parent)->children.size());
}

int AppsListOutlineModel::columnCount(const QModelIndex&) const { return 1; }

bool AppsListOutlineModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant AppsListOutlineModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Node* node = nodeOf(index);
    // Section rows answer only the display and kind roles.
    if (node->isSection) {
        const auto* section = static_cast<const AppsListSection*>(node->item.get());
        switch (role) {
            case Qt::DisplayRole: return QString::fromStdString(section->name());
            case NodeKindRole: return int(SectionNode);
            default: return {};
        }
    }
    const AppsContainer* entry = node->entry;
    if (!entry) return {};
    switch (role) {
        case Qt::DisplayRole: return QString::fromStdString(entry->displayName());
        case NodeKindRole: return int(EntryNode);
        case SizeTextRole: {
            auto container = entry->dependenciesContainer();
            // Empty until the dependencies container reports its size as calculated; the delegate
            // shows a spinner for an empty size.
            if (!container || !container->isSizeCalculated()) return QString();
            return QString::fromStdString(entry->getDisplaySize());
        }
        case IconRole: return QVariant::fromValue(entry->getIcon());
        case Qt::CheckStateRole: {
            auto list = entry->getDependencies();
            // An entry without a dependencies list counts as nothing selected and shows Unchecked;
            // any mixed remove state shows PartiallyChecked.
            const auto state = list ? list->getRemoveState() : REMOVE_STATE_NOTHING_SELECTED;
            return int(state == REMOVE_STATE_ALL_SELECTED ? Qt::Checked
                       : state == REMOVE_STATE_NOTHING_SELECTED ? Qt::Unchecked
                                                                : Qt::PartiallyChecked);
        }
        default: return {};
    }
}

Qt::ItemFlags AppsListOutlineModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Sections are enabled but not selectable; the view reads this flag to skip them with both
    // keys and clicks.
    if (nodeOf(index)->isSection) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
