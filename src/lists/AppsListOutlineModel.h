#pragma once

#include <QAbstractItemModel>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "leftovers/AppsContainer.h"
#include "lists/RootAppsListItem.h"

class AppsListSection;

Q_DECLARE_METATYPE(AppIcon)

// The outline's model over one presented tree: section rows, entry rows and
// the members a group shows under their group. The tree is taken in whole
// on every presentation (one reset) and not read again until the next one,
// so the outline never sees a half-changed list.
class AppsListOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Role {
        NodeKindRole = Qt::UserRole + 1,  // NodeKind
        SizeTextRole,                     // the entry's size, empty while unknown
        IconRole,                         // the entry's AppIcon (QVariant::fromValue)
    };
    enum NodeKind { SectionNode = 0, EntryNode = 1 };

    explicit AppsListOutlineModel(QObject* parent = nullptr);
    ~AppsListOutlineModel() override;

    void setRootItem(std::shared_ptr<RootAppsListItem> root);
    const std::shared_ptr<RootAppsListItem>& rootItem() const { return m_root; }

    // The node of an index (nothing for the root) and back; an invalid index
    // for a node that has no row.
    std::shared_ptr<AppsListItem> itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(const AppsListItem* item) const;
    static bool isSection(const AppsListItem* item);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Every entry or section row with its item, in the order of the tree
    // (a parent before its children).
    void forEachRow(const std::function<void(const QModelIndex&, const std::shared_ptr<AppsListItem>&)>& block) const;

private:
    struct Node {
        std::shared_ptr<AppsListItem> item;
        const AppsContainer* entry = nullptr;  // the item as an entry; null for a section
        Node* parent = nullptr;
        int row = 0;
        bool isSection = false;
        std::vector<Node*> children;
    };
    Node& newNode(std::shared_ptr<AppsListItem> item, Node* parent, int row);
    void addChildren(Node& node);
    const Node* nodeOf(const QModelIndex& index) const;

    std::shared_ptr<RootAppsListItem> m_root;
    Node m_top;
    // The nodes under the top, in one store that keeps their addresses, in
    // the order of the tree; a presentation of thousands of rows makes no
    // allocation per row.
    std::deque<Node> m_nodes;
    // Built on the first look-up after a presentation, which needs none itself.
    mutable std::unordered_map<const AppsListItem*, const Node*> m_nodesByItem;
    mutable bool m_nodesByItemBuilt = false;
};
