#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "leftovers/AppsContainer.h"

class AppsListSorter;

// The keyed store behind a list (unique identifier text -> entry), with the
// list's root entries and their last sorted order cached until the next change.
class AppsListDataContainer {
public:
    AppsContainerPtr objectForKey(const std::string& key) const;
    void setObjectForKey(const AppsContainerPtr& entry, const std::string& key);
    void removeObjectForKey(const std::string& key);
    void removeAll();
    size_t count() const { return appsList.size(); }
    void clearCache();
    void clearSortCache();
    // The root entries (those without a parent), unsorted for -1, else in
    // the sort type's order (empty when the type has none).
    std::vector<AppsContainerPtr> getAppsWithSorterSortedBy(const AppsListSorter& sorter, SORT_TYPE sortType);
    void iterateItemsWithAction(const std::function<void(const AppsContainerPtr&, bool& stop)>& action) const;

private:
    std::map<std::string, AppsContainerPtr> appsList;
    std::optional<std::vector<AppsContainerPtr>> _cachedRootItems;
    SORT_TYPE cachedSortType = -1;
    std::optional<std::vector<AppsContainerPtr>> sortedRootContainers;
};
