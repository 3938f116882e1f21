#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "knowledge/BundleFilePathPrefixTree.h"
#include "leftovers/AppDependencyGroup.h"

class AppDependenciesList;
class DependenciesContainerProtocol;

// The owner of a list: its application's dependencies container.
class AppDependenciesListListener {
public:
    virtual ~AppDependenciesListListener() = default;
    virtual void onDepencyItemAddedToGroup(const std::shared_ptr<AppDependencyItem>& item,
                                           const std::shared_ptr<AppDependencyGroup>& group) = 0;
    virtual void onDepencyItemRemovedFromGroup(const std::shared_ptr<AppDependencyItem>& item,
                                               const std::shared_ptr<AppDependencyGroup>& group) = 0;
    virtual void onDependencyRemoveListChangedIn(const std::shared_ptr<AppDependenciesList>& list) = 0;
    virtual void onDependenciesListChanged(const std::shared_ptr<AppDependenciesList>& list) = 0;
};

// A view told about selection changes of a list.
class AppDependenciesListViewModelListener {
public:
    virtual ~AppDependenciesListViewModelListener() = default;
    virtual void onListSelectionDidChange(const std::shared_ptr<AppDependenciesList>& list) = 0;
};

// The found items of one application or remains entry, in named groups, with
// running totals (item count, total size, size of what is selected for
// removal) readable in constant time, and the selection summary.
//
// Invariants: the totals equal the sums over the groups; a group without items
// is not listed; the remove list is the union of the groups' selected items;
// its size is the sum of the known sizes of its items (0 when it is empty). An
// item is in at most one group of a list.
//
// Main thread only.
class AppDependenciesList : public AppDependencyGroupListener, public std::enable_shared_from_this<AppDependenciesList> {
public:
    // The container creates its list with itself as container and listener.
    static std::shared_ptr<AppDependenciesList> initWithContainerWithListener(
        const std::shared_ptr<DependenciesContainerProtocol>& container,
        const std::shared_ptr<AppDependenciesListListener>& listener);

    // Into the group of the item's found file (nothing without one).
    void addDependencyItem(const std::shared_ptr<AppDependencyItem>& item);
    void addDependencyItemToGroup(const std::shared_ptr<AppDependencyItem>& item, APP_DEPENDENCY_GROUP_TYPE type);
    void addDependencyItemToGroupWithName(const std::shared_ptr<AppDependencyItem>& item, const std::string& name) {
        addDependencyItemToGroupWithNameForced(item, name, false);
    }
    void addDependencyItemToGroupWithNameForced(const std::shared_ptr<AppDependencyItem>& item,
                                                const std::string& name, bool forced);
    void removeItemFromGroupWithName(const std::shared_ptr<AppDependencyItem>& item, const std::string& name);
    void removeItemWithPathFromGroupWithName(const std::string& path, const std::string& name);

    void addViewModelListener(const std::shared_ptr<AppDependenciesListViewModelListener>& listener);
    void removeViewModelListener(const std::shared_ptr<AppDependenciesListViewModelListener>& listener);

    int64_t getCountOfGroups() const { return int64_t(m_arrGroups.size()); }
    std::vector<std::string> getFastNamesOfGroups() const;
    // The existing groups in type order 0 to 17 ("Group not defined" left out).
    std::vector<std::string> buildOrderedNamesOfGroups() const;
    std::shared_ptr<AppDependencyGroup> getGroupWithName(const std::string& name) const;
    std::shared_ptr<AppDependencyGroup> getGroupWithType(APP_DEPENDENCY_GROUP_TYPE type) const;
    std::shared_ptr<AppDependencyGroup> getOrCreateGroupWithName(const std::string& name);

    int64_t getCountOfDependenciesInRemoveList() const { return int64_t(m_arrRemoveList.size()); }
    uint64_t getSizeOfDependenciesInRemoveList() const { return m_nRemoveListSize; }
    std::vector<std::shared_ptr<AppDependencyItem>> getRemoveList() const;
    int64_t getTotalCountOfDependencies() const { return m_nTotalCountOfDependencies; }
    int64_t getTotalSize() const { return m_nTotalSize; }

    std::shared_ptr<AppDependencyGroup> findGroupThatContains(const std::shared_ptr<AppDependencyItem>& item) const;
    bool isContainsItem(const std::shared_ptr<AppDependencyItem>& item) const;
    bool isContainsGroup(const std::shared_ptr<AppDependencyGroup>& group) const;

    bool isAllDependenciesCalculated();
    bool hasSharedItemsExcludingSelected(bool excludingSelected) const;
    bool hasSharedItems() const { return hasSharedItemsExcludingSelected(false); }
    // NO while the catalogue scans, or without an application item.
    bool isCanChangeSelection() const;
    // Every group's items (the selecting side through the shared-files gate).
    void setSelectionInRun(bool selected, const SelectionRun& run, SharedFilesConfirmation confirmation);
    void notifyViewModelListenersThatSelectionChanged();
    REMOVE_STATE getRemoveState() const;
    void removeAllItemsRemovedByUser();
    bool hasServiceFiles() const;

    void iterateAllDependencyGroupsWithBlock(const std::function<void(const std::shared_ptr<AppDependencyGroup>&)>& block) const;
    void iterateAllDependencyItemsWithBlock(const std::function<void(const std::shared_ptr<AppDependencyItem>&)>& block) const;

    std::shared_ptr<DependenciesContainerProtocol> container() const { return m_container.lock(); }
    const BundleFilePathPrefixTree& prefixTree() const { return m_prefixTree; }

    // AppDependencyGroupListener
    std::shared_ptr<AppDependenciesList> getGroupDependenciesList() override { return shared_from_this(); }
    void onDependencyGroupWillChange(const std::shared_ptr<AppDependencyGroup>& group) override;
    void onDependencyGroupDidChanged(const std::shared_ptr<AppDependencyGroup>& group) override;
    void onDependencyItemSelectionDidChangedInGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                    const std::shared_ptr<AppDependencyGroup>& group) override;
    void onDependencyItemDidCalculateSizeInGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                 const std::shared_ptr<AppDependencyGroup>& group) override;
    void onDependencyItemDidAddedToGroup(const std::shared_ptr<AppDependencyItem>& item,
                                         const std::shared_ptr<AppDependencyGroup>& group) override;
    void onDependencyItemWillRemovedFromGroup(const std::shared_ptr<AppDependencyItem>& item,
                                              const std::shared_ptr<AppDependencyGroup>& group) override;
    void onDependencyItemDidRemovedFromGroup(const std::shared_ptr<AppDependencyItem>& item,
                                             const std::shared_ptr<AppDependencyGroup>& group) override;

private:
    struct Private {};

public:
    explicit AppDependenciesList(Private) {}

private:
    std::shared_ptr<AppDependenciesListListener> listener() const { return m_pListener.lock(); }
    bool holdsGroup(const std::shared_ptr<AppDependencyGroup>& group) const;
    // Adds the item to the remove list (and its size once known); NO when it was there.
    bool addToRemoveList(const std::shared_ptr<AppDependencyItem>& item);
    bool dropFromRemoveList(const AppDependencyItem* item);
    void countRemoveListSizeIfSized(const std::shared_ptr<AppDependencyItem>& item);
    void removeSubItemsOfPath(const std::shared_ptr<AppDependencyItem>& folderItem, const std::string& path);
    void removeListChanged();

    std::weak_ptr<AppDependenciesListListener> m_pListener;
    std::map<std::string, std::shared_ptr<AppDependencyGroup>> m_arrGroups;
    uint64_t m_nRemoveListSize = 0;
    // The selected items, each with the size it added to m_nRemoveListSize
    // (nothing while its size is unknown).
    std::unordered_map<const AppDependencyItem*, std::pair<std::shared_ptr<AppDependencyItem>, std::optional<uint64_t>>>
        m_arrRemoveList;
    bool m_bIsSizeOfAllDepItemsCalculated = true;
    int64_t m_nTotalCountOfDependencies = 0;
    int64_t m_nTotalSize = 0;
    std::weak_ptr<DependenciesContainerProtocol> m_container;
    std::vector<std::shared_ptr<AppDependenciesListViewModelListener>> viewModelListeners;
    BundleFilePathPrefixTree m_prefixTree;
};
