#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extensions/GenericExtGroupListener.h"
#include "knowledge/ExtGroupType.h"

class ExtSkipList;
class GenericExtGroup;

// The ordered set of extension groups: all of them in creation order, the
// visible ones (the core groups can be hidden) in sort-position order, the
// fixed order in which the refresh and dependency chains visit them, and
// the count of newest extensions. Holds its groups; each group points back
// weakly and has the set among its listeners.
//
// Main thread, except bundleIDsSnapshot.
class ExtGroups : public GenericExtGroupListener, public std::enable_shared_from_this<ExtGroups> {
public:
    // Registers as owner and listener of each group and shows every group.
    static std::shared_ptr<ExtGroups> initWithGroups(std::vector<std::shared_ptr<GenericExtGroup>> groups,
                                                     std::shared_ptr<ExtSkipList> skipList = nullptr);
    ExtGroups(std::vector<std::shared_ptr<GenericExtGroup>> groups, std::shared_ptr<ExtSkipList> skipList);
    ~ExtGroups() override;

    // The user's skip list of extension items, which the groups consult.
    const std::shared_ptr<ExtSkipList>& skipList() const { return m_skipList; }

    // The visible groups.
    int64_t count() const { return int64_t(m_filteredGroups.size()); }
    const std::vector<std::shared_ptr<GenericExtGroup>>& items() const { return m_filteredGroups; }
    // Nothing out of range.
    std::shared_ptr<GenericExtGroup> groupAtIndex(int64_t index) const;
    // Nothing for no group or a hidden one.
    std::optional<int64_t> indexOfGroup(const std::shared_ptr<GenericExtGroup>& group) const;
    std::shared_ptr<GenericExtGroup> findGroupWithTypeIncludeHidden(uint64_t type, bool includeHidden) const;
    const std::vector<std::shared_ptr<GenericExtGroup>>& allGroupsIncludeHidden() const { return m_groups; }
    const std::vector<std::shared_ptr<GenericExtGroup>>& allGroupsOrderedForUpdateDependecies() const {
        return m_groupsOrderedForDependenciesUpdate;
    }

    // Hiding the core groups (internet plug-ins, widgets, preference panes)
    // deselects their items; the same value again changes nothing.
    void setCoreGroupsHidden(bool hidden);
    bool coreGroupsHidden() const { return m_coreGroupsHidden; }
    bool isGroupHidden(const GenericExtGroup& group) const;
    // Only 4 (by sort position) is known.
    void sortGroupsUsingSort(int32_t sort);
    void markAllGroupsAsNeededToCheckRemovedItems();

    // Sums over the visible groups.
    int64_t countOfExtensions() const;
    int64_t countOfSelectedItems() const;

    // The newest extensions' counter.
    int64_t countOfNewestItems() const;
    void processNewestItems();
    void processAllItemsAsNew();
    void resetCountOfNewestItems();

    // The chains over the groups in their fixed order.
    void prepareForFutureRefresh();
    void refreshGroupsWithCompletion(std::function<void()> completion);
    void searchDependenciesWithCompletion(std::function<void()> completion);

    void onGroupWillChange(GenericExtGroup& group) override;
    void onGroupDidChange(GenericExtGroup& group) override;

    // The bundle identifiers of every item of every group, skipped items
    // included, as of the last change of the groups' items. Any thread.
    std::shared_ptr<const std::vector<std::string>> bundleIDsSnapshot() const;

private:
    struct Counter;
    void registerWithGroups();
    void runChainStep(size_t index, std::string statusFormat,
                      std::function<void(GenericExtGroup&, std::function<void()>)> step,
                      std::function<void()> completion);
    void updateBundleIDsSnapshotIfNeeded();
    // Posts ExtensionsTotalsChanged when the totals differ from the last posted.
    void postTotalsIfChanged();

    struct Totals {
        int64_t count = 0;
        uint64_t size = 0;
        bool calculated = true;
        friend bool operator==(const Totals&, const Totals&) = default;
    };

    std::vector<std::shared_ptr<GenericExtGroup>> m_groups;
    Totals m_postedTotals;
    std::vector<std::shared_ptr<GenericExtGroup>> m_groupsOrderedForDependenciesUpdate;
    std::vector<std::shared_ptr<GenericExtGroup>> m_filteredGroups;
    bool m_filteredGroupsBuilt = false;
    bool m_coreGroupsHidden = false;
    std::shared_ptr<ExtSkipList> m_skipList;
    std::unique_ptr<Counter> m_newestItemsCounter;

    uint64_t m_snapshotGeneration = UINT64_MAX;
    mutable std::mutex m_snapshotMutex;
    std::shared_ptr<const std::vector<std::string>> m_bundleIDsSnapshot;
};
