#pragma once

#include <QAbstractItemModel>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "extensions/views/ItemsSection.h"

class ExtensionDependencyItem;
class GenericExtItem;

// The rows of the extensions pane: the root rows (extension items and
// section titles) and, under each item, its service files. The children of
// an item are read from it the first time the outline asks for them after a
// reload and kept until the next one.
class AppDepExtensionsOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class Kind { None, Item, Dependency, Title };
    static constexpr int kItemRowHeight = 66;
    static constexpr int kDependencyRowHeight = 22;
    static constexpr int kTitleRowHeight = 30;
    static constexpr int kOtherRowHeight = 66;

    using QAbstractItemModel::QAbstractItemModel;

    // Replaces every row (one reset; the children are forgotten).
    void setRootRows(std::vector<ExtPaneRow> rows);
    const std::vector<ExtPaneRow>& rootRows() const { return m_rows; }

    Kind kindOf(const QModelIndex& index) const;
    std::shared_ptr<GenericExtItem> itemAt(const QModelIndex& index) const;
    std::shared_ptr<ExtensionDependencyItem> dependencyAt(const QModelIndex& index) const;
    std::string titleAt(const QModelIndex& index) const;
    QModelIndex indexForItem(const std::shared_ptr<GenericExtItem>& item) const;
    static int heightOfKind(Kind kind);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const std::vector<std::shared_ptr<ExtensionDependencyItem>>& childrenOf(int rootRow) const;

    std::vector<ExtPaneRow> m_rows;
    mutable std::map<int, std::vector<std::shared_ptr<ExtensionDependencyItem>>> m_children;
};
