/*
 * Backs the extensions pane's outline with two levels: root rows from an ExtPaneRow list, each a
 * section title string or an item pointer, and under each item the service files it lists. Each
 * index records its level in its internal id: 0 marks a root row, and a child stores its parent's
 * root row plus one, so parent() needs no lookup. Children are fetched lazily by childrenOf into a
 * mutable cache that setRootRows clears inside its reset. Every accessor checks the id and the
 * bounds, so a stale or foreign index gives an empty result.
 */
#include "extensions/views/AppDepExtensionsOutlineModel.h"

#include <QSize>

#include "extensions/GenericExtItem.h"

void AppDepExtensionsOutlineModel::setRootRows(std::vector<ExtPaneRow> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    // Clearing inside the reset makes the next childrenOf call read the new items; otherwise
    // children cached for the old row at the same number would be served.
    m_children.clear();
    endResetModel();
}

// Returns a reference into the map, which stays valid because std::map nodes do not move on
// insertion; it lasts until the next setRootRows. Rows out of range, title rows and items whose
// depItemsCopy gives no value each cache an empty list, so they are not asked again.
const std::vector<std::shared_ptr<ExtensionDependencyItem>>& AppDepExtensionsOutlineModel::childrenOf(int rootRow) const {
    auto it = m_children.find(rootRow);
    if (it != m_children.end()) return it->second;
    std::vector<std::shared_ptr<ExtensionDependencyItem>> children;
    if (rootRow >= 0 && size_t(rootRow) < m_rows.size())
        if (const auto* item = std::get_if<std::shared_ptr<GenericExtItem>>(&m_rows[size_t(rootRow)]); item && *item)
            children = (*item)->depItemsCopy().value_or(std::vector<std::shared_ptr<ExtensionDependencyItem>>{});
    return m_children.emplace(rootRow, std::move(children)).first->second;
}

AppDepExtensionsOutlineModel::Kind AppDepExtensionsOutlineModel::kindOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return Kind::None;
    // Any nonzero id marks a child, and it counts as a dependency only while its row falls within
    // the cached children.
    if (index.internalId() != 0) return dependencyAt(index) ? Kind::Dependency : Kind::None;
    if (size_t(index.row()) >= m_rows.size()) return Kind::None;
    const auto& row = m_rows[size_t(index.row())];
    if (std::holds_alternative<std::string>(row)) return Kind::Title;
    return std::get<std::shared_ptr<GenericExtItem>>(row) ? Kind::Item : Kind::None;
}

std::shared_ptr<GenericExtItem> AppDepExtensionsOutlineModel::itemAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() != 0 || size_t(index.row()) >= m_rows.size()) return nullptr;
    const auto* item = std::get_if<std::shared_ptr<GenericExtItem>>(&m_rows[size_t(index.row())]);
    return item ? *item : nullptr;
}

std::shared_ptr<ExtensionDependencyItem> AppDepExtensionsOutlineModel::dependencyAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() == 0) return nullptr;
    // Decodes the parent from the id: an index with internal id 4 belongs to root row 3.
    const auto& children = childrenOf(int(index.internalId()) - 1);
    return size_t(index.row()) < children.size() ? children[size_t(index.row())] : nullptr;
}

std::string AppDepExtensionsOutlineModel::titleAt(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() != 0 || size_t(index.row()) >= m_rows.size()) return {};
    const auto* title = std::get_if<std::string>(&m_rows[size_t(index.row())]);
    return title ? *title : std::string();
}

QModelIndex AppDepExtensionsOutlineModel::indexForItem(const std::shared_ptr<GenericExtItem>& item) const {
    if (!item) return {};
    // Linear search by pointer identity over root rows only, so a service file never yields an
    // index here.
    for (size_t row = 0; row < m_rows.size(); ++row)
        if (const auto* found = std::get_if<std::shared_ptr<GenericExtItem>>(&m_rows[row]); found && *found == item)
            return createIndex(int(row), 0, quintptr(0));
    return {};
}

int AppDepExtensionsOutlineModel::heightOfKind(Kind kind) {
    switch (kind) {
        case Kind::Item: return kItemRowHeight;
        case Kind::Dependency: return kDependencyRowHeight;
        case Kind::Title: return kTitleRowHeight;
        case Kind::None: break;
    }
    return kOtherRowHeight;
}

QModelIndex AppDepExtensionsOutlineModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) return {};
    if (!parent.isValid()) return size_t(row) < m_rows.size() ? createIndex(row, 0, quintptr(0)) : QModelIndex();
    // Only an item root row has children; titles and children themselves give none.
    if (parent.internalId() != 0 || !itemAt(parent)) return {};
    // A child out of range gives no row.
    if (size_t(row) >= childrenOf(parent.row()).size()) return {};
    // Example: child 1 of root row 3 gets internal id 4, which parent() turns back into root row
    // 3.
    return createIndex(row, 0, quintptr(parent.row() + 1));
}

QModelIndex AppDepExtensionsOutlineModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int AppDepExtensionsOutlineModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return int(m_rows.size());
    if (parent.internalId() != 0 || !itemAt(parent)) return 0;
    return int(childrenOf(parent.row()).size());
}

bool AppDepExtensionsOutlineModel::hasChildren(const QModelIndex& parent) const {
    // For a root row this reads, and caches, the item's children, which is how the outline learns
    // which items can expand.
    if (!parent.isValid()) return !m_rows.empty();
    return rowCount(parent) > 0;
}

QVariant AppDepExtensionsOutlineModel::data(const QModelIndex& index, int role) const {
    // Only the row height is served, taken from the row's kind: 66 for items, 22 for service
    // files, 30 for titles. Width 0 leaves the width to the view, and every other role gives an
    // empty value.
    if (role == Qt::SizeHintRole) return QSize(0, heightOfKind(kindOf(index)));
    return {};
}

Qt::ItemFlags AppDepExtensionsOutlineModel::flags(const QModelIndex& index) const {
    // Every row can be selected by the pane (a secondary click selects the
    // clicked row); the outline lets the user click-select item rows only.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
