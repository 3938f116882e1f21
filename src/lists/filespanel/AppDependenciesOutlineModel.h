#pragma once

#include <QAbstractItemModel>
#include <memory>
#include <unordered_map>
#include <variant>
#include <vector>

#include "foundation/SimpleFileTree.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppItemSupportedFileType.h"
#include "leftovers/AppsContainer.h"

class SupportedFileTypesGroup;

// One row of the files outline: a file group, the document-types group, a
// found item, a document type, or an entry found inside a found folder.
using OutlineItem = std::variant<std::monostate, std::shared_ptr<AppDependencyGroup>,
                                 std::shared_ptr<SupportedFileTypesGroup>, std::shared_ptr<AppDependencyItem>,
                                 AppItemSupportedFileType::Ptr, std::shared_ptr<const SimpleFileTreeItem>>;

// The identity of a row's object (null for none): the same object gives the
// same key in every outline that shows it.
const void* outlineItemKey(const OutlineItem& item);

// The files outline's data source over one entry: its groups in group-type
// order, each group's items, the entries found inside each folder item, and
// last the document types when the application declares any. The tree is
// read again on every reload and not in between, except the entries inside a
// folder, which are read when the folder is first asked for them after a
// reload. Expansion lives in the groups and items themselves.
//
// The model is the view-model listener of the groups and items it shows,
// so a selection made anywhere redraws that row and its group's row without
// a reload.
//
// Main thread only.
class AppDependenciesOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class Kind { None, Group, FileTypesGroup, Item, FileType, TreeItem };

    static constexpr int kGroupRowHeight = 30;
    static constexpr int kItemRowHeight = 44;
    static constexpr int kFileTypeRowHeight = 38;
    static constexpr int kTreeItemRowHeight = 20;

    explicit AppDependenciesOutlineModel(QObject* parent = nullptr);
    ~AppDependenciesOutlineModel() override;

    const AppsContainerPtr& appItem() const { return m_appItem; }
    // Shows the entry (or nothing) from the next reload on.
    void setAppItem(AppsContainerPtr appItem) { m_appItem = std::move(appItem); }
    // Reads the entry's tree anew (one model reset).
    void reloadData();

    static Kind kindOf(const OutlineItem& item);
    Kind kindOf(const QModelIndex& index) const { return kindOf(itemForIndex(index)); }
    OutlineItem itemForIndex(const QModelIndex& index) const;
    // The row of the object now, or an invalid index; entries inside a
    // folder are found only once their folder was read.
    QModelIndex indexForItem(const OutlineItem& item) const;
    QModelIndex indexForKey(const void* key) const;
    // Whether the row's object remembers itself as expanded.
    static bool isItemRememberedExpanded(const OutlineItem& item);
    static void setItemRememberedExpanded(const OutlineItem& item, bool expanded);
    // The number of entries found inside a found item.
    static int64_t countOfSubItems(const AppDependencyItem& item);
    // Every group and item row (not the entries inside folders), top down.
    std::vector<QModelIndex> expandableIndexes() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A view-model notice: the row of the item or group (and the item's
    // group row) is drawn again; objects not shown are ignored.
    void itemSelectionDidChange(const AppDependencyItem* item);
    void groupSelectionDidChange(const AppDependencyGroup* group);

private:
    struct Node {
        OutlineItem item;
        Node* parent = nullptr;
        int row = 0;
        bool childrenRead = false;
        std::vector<std::unique_ptr<Node>> children;
    };
    class Listener;

    Node* nodeOf(const QModelIndex& index) const;
    void readChildren(Node& node) const;
    void addNode(Node& parent, OutlineItem item) const;
    void emitRowChanged(Node* node);
    void releaseListeners();

    AppsContainerPtr m_appItem;
    mutable Node m_root;
    mutable std::unordered_map<const void*, Node*> m_nodesByKey;
    std::shared_ptr<Listener> m_listener;
};

Q_DECLARE_METATYPE(OutlineItem)
