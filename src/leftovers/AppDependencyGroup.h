#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "leftovers/AppDependencyGroupName.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/SharedFilesGate.h"

class AppDependenciesList;
class AppDependencyGroup;

// Selection summary of a group, a list or an application.
using REMOVE_STATE = int64_t;
inline constexpr REMOVE_STATE REMOVE_STATE_NOTHING_SELECTED = 0;
inline constexpr REMOVE_STATE REMOVE_STATE_ALL_SELECTED = 1;
inline constexpr REMOVE_STATE REMOVE_STATE_PARTLY_SELECTED = -1;

// The owner of a group: its application's list of found files.
class AppDependencyGroupListener {
public:
    virtual ~AppDependencyGroupListener() = default;
    virtual std::shared_ptr<AppDependenciesList> getGroupDependenciesList() = 0;
    virtual void onDependencyGroupWillChange(const std::shared_ptr<AppDependencyGroup>& group) = 0;
    virtual void onDependencyGroupDidChanged(const std::shared_ptr<AppDependencyGroup>& group) = 0;
    virtual void onDependencyItemSelectionDidChangedInGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                            const std::shared_ptr<AppDependencyGroup>& group) = 0;
    virtual void onDependencyItemDidCalculateSizeInGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                         const std::shared_ptr<AppDependencyGroup>& group) = 0;
    virtual void onDependencyItemDidAddedToGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                 const std::shared_ptr<AppDependencyGroup>& group) = 0;
    virtual void onDependencyItemWillRemovedFromGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                      const std::shared_ptr<AppDependencyGroup>& group) = 0;
    virtual void onDependencyItemDidRemovedFromGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                     const std::shared_ptr<AppDependencyGroup>& group) = 0;
};

// The row view of a group.
class AppDependencyGroupViewModelListener {
public:
    virtual ~AppDependencyGroupViewModelListener() = default;
    virtual void onGroupSelectionDidChange(const std::shared_ptr<AppDependencyGroup>& group) = 0;
};

// The found items of one kind (one APP_DEPENDENCY_GROUP_TYPE) in one
// application's list, with the group's running totals and the items of it that
// are selected for removal. Every item's contribution to the totals is
// recorded when it is counted and subtracted exactly as recorded, so a size
// that arrives late, twice, or for an item already counted never skews them.
//
// Main thread only.
class AppDependencyGroup : public AppDependencyItemDelegate, public std::enable_shared_from_this<AppDependencyGroup> {
public:
    static const std::string& GetUnknownGroupName() { return AppDependencyGroupName::GetUnknownGroupName(); }
    static const std::string& GetBinariesGroupName() { return AppDependencyGroupName::GetBinariesGroupName(); }
    static const std::string& GetGroupNameByType(APP_DEPENDENCY_GROUP_TYPE type) {
        return AppDependencyGroupName::GetNameByType(type);
    }
    static APP_DEPENDENCY_GROUP_TYPE GetGroupTypeByName(std::string_view name) {
        return AppDependencyGroupName::GetTypeByName(name);
    }
    // Types 0 to 4 and 14 to 17 are needed to run the application.
    static bool IsGroupNeedForExecution(std::string_view name);
    static std::shared_ptr<AppDependencyGroup> CreateGroupWithName(
        std::string name, const std::shared_ptr<AppDependencyGroupListener>& listener);
    static std::string localizedNameWithName(std::string_view name);
    static bool IsAppDepItemInGroupWithType(const std::shared_ptr<AppDependencyItem>& item,
                                            APP_DEPENDENCY_GROUP_TYPE type);

    static std::shared_ptr<AppDependencyGroup> initWithName(std::string name);

    void setListener(const std::shared_ptr<AppDependencyGroupListener>& listener) { m_pListener = listener; }
    const std::string& getName() const { return m_sGroupName; }
    APP_DEPENDENCY_GROUP_TYPE getType() const { return _type; }
    bool isContainsAppInfos() const { return _containsAppInfos; }
    std::string localizedName() const;
    int64_t getCountOfItems() const { return int64_t(m_arrItems.size()); }
    int64_t getTotalSize() const { return m_nTotalSize; }
    int64_t getCountOfFolders() const { return countOfFolders; }
    int64_t getCountOfFiles() const { return countOfFiles; }

    std::shared_ptr<AppDependenciesList> getGroupDependenciesList() const;

    // NO for no item, an item already held, or one with the same path.
    bool addDependencyItem(const std::shared_ptr<AppDependencyItem>& item);
    std::shared_ptr<AppDependencyItem> searchDependencyItemByItemAndPath(
        const std::shared_ptr<AppDependencyItem>& item, const std::string* path) const;
    bool isContainsItem(const std::shared_ptr<AppDependencyItem>& item) const;
    bool isContainsAndCheckContent(const std::shared_ptr<AppDependencyItem>& item, bool checkContent) const;
    std::shared_ptr<AppDependencyItem> getItemWithPath(const std::string& path) const;
    std::shared_ptr<AppDependencyItem> getItemWithIndex(int64_t index) const;
    void removeDependencyItem(const std::shared_ptr<AppDependencyItem>& item);
    void removeDependencyItemWithPath(const std::string& path);
    std::vector<std::shared_ptr<AppDependencyItem>> buildCopyOfItemsArray() const { return m_arrItems; }
    void iterateAllDependencyItemsWithBlock(const std::function<void(const std::shared_ptr<AppDependencyItem>&)>& block) const;

    bool isCanChangeSelection() const;
    // Selecting passes through the shared-files gate: alone, as a run of the
    // entry that owns the group, without confirmation.
    void setSelection(bool selected);
    void setSelectionInRun(bool selected, const SelectionRun& run, SharedFilesConfirmation confirmation);
    bool hasSharedItemsExcludingSelected(bool excludingSelected) const;
    bool hasSharedItems() const { return hasSharedItemsExcludingSelected(false); }
    bool hasUnselectedItem() const;
    REMOVE_STATE getRemoveState() const;
    bool isAllDependenciesCalculated();
    void collectAllRemovedItems(std::vector<std::shared_ptr<AppDependencyItem>>& array) const;

    bool isOutlineViewItemExpanded() const { return _isOutlineViewItemExpanded; }
    void setIsOutlineViewItemExpanded(bool expanded) { _isOutlineViewItemExpanded = expanded; }
    std::shared_ptr<AppDependencyGroupViewModelListener> viewModelListener() const { return _viewModelListener.lock(); }
    void setViewModelListener(const std::shared_ptr<AppDependencyGroupViewModelListener>& listener) {
        _viewModelListener = listener;
    }

    // AppDependencyItemDelegate
    std::shared_ptr<AppDependencyGroup> getItemDependencyGroup() override { return shared_from_this(); }
    void onDependencyItemDidCalculateSize(const std::shared_ptr<AppDependencyItem>& item) override;
    void onDependencyItemSelectionChanged(const std::shared_ptr<AppDependencyItem>& item) override;
    void onDependencyItemWasRemoved(const std::shared_ptr<AppDependencyItem>& item) override;

private:
    struct Private {};

public:
    AppDependencyGroup(Private, std::string name);

private:
    struct Counted {
        int64_t size = 0;
        int64_t files = 0;
        int64_t folders = 0;
    };
    std::shared_ptr<AppDependencyGroupListener> listener() const { return m_pListener.lock(); }
    // Adds the item's size and counts once they are known and not yet counted.
    void countItemIfSized(const std::shared_ptr<AppDependencyItem>& item);

    bool _containsAppInfos;
    APP_DEPENDENCY_GROUP_TYPE _type;
    std::weak_ptr<AppDependencyGroupListener> m_pListener;
    std::string m_sGroupName;
    std::vector<std::shared_ptr<AppDependencyItem>> m_arrItems;
    std::unordered_map<const AppDependencyItem*, std::shared_ptr<AppDependencyItem>> m_arrRemoveList;
    int64_t m_nTotalSize = 0;
    int64_t countOfFolders = 0;
    int64_t countOfFiles = 0;
    std::unordered_map<const AppDependencyItem*, Counted> m_counted;
    bool m_bIsSizeOfAllDepItemsCalculated = true;
    bool _isOutlineViewItemExpanded = true;
    std::weak_ptr<AppDependencyGroupViewModelListener> _viewModelListener;
};
