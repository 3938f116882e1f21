/*
 * Keeps a list's entries in a map ordered by key text and caches two views derived from it: the
 * root entries, which are those without a parent, and those roots in the last requested sort
 * order. Every change to the map clears both caches, so the next read rebuilds the roots before it
 * sorts them. Only one sorted order is cached at a time, and asking for a different sort type
 * replaces it.
 */
#include "catalogue/AppsListDataContainer.h"

#include "catalogue/AppsListSorter.h"

AppsContainerPtr AppsListDataContainer::objectForKey(const std::string& key) const {
    auto it = appsList.find(key);
    return it == appsList.end() ? nullptr : it->second;
}

void AppsListDataContainer::setObjectForKey(const AppsContainerPtr& entry, const std::string& key) {
    // The erase also clears the caches, so a replaced entry never stays visible through a stale
    // root list.
    removeObjectForKey(key);
    appsList[key] = entry;
    clearCache();
}

void AppsListDataContainer::removeObjectForKey(const std::string& key) {
    appsList.erase(key);
    clearCache();
}

void AppsListDataContainer::removeAll() {
    appsList.clear();
    clearCache();
}

void AppsListDataContainer::clearCache() {
    _cachedRootItems.reset();
    clearSortCache();
}

void AppsListDataContainer::clearSortCache() {
    // -1 means no order is cached. Because the -1 request returns before the comparison below, it
    // can never be mistaken for a cached order.
    cachedSortType = -1;
    sortedRootContainers.reset();
}

std::vector<AppsContainerPtr> AppsListDataContainer::getAppsWithSorterSortedBy(const AppsListSorter& sorter,
                                                                               SORT_TYPE sortType) {
    if (!_cachedRootItems) {
        std::vector<AppsContainerPtr> roots;
        for (const auto& [key, entry] : appsList)
            if (!entry->parent()) roots.push_back(entry);
        _cachedRootItems = std::move(roots);
    }
    // -1 returns the roots in key order and leaves the sort cache as it is.
    if (sortType == -1) return *_cachedRootItems;
    if (sortType == cachedSortType && sortedRootContainers) return *sortedRootContainers;
    auto sorted = sorter.sortAppsUsingSort(*_cachedRootItems, sortType);
    // When the sorter gives no result, an empty vector is cached for that type, so repeating the
    // request returns empty without sorting again.
    sortedRootContainers = sorted ? std::move(*sorted) : std::vector<AppsContainerPtr>{};
    cachedSortType = sortType;
    return *sortedRootContainers;
}

void AppsListDataContainer::iterateItemsWithAction(const std::function<void(const AppsContainerPtr&, bool& stop)>& action) const {
    // Over a snapshot: the action may change the list.
    std::vector<AppsContainerPtr> entries;
    entries.reserve(appsList.size());
    for (const auto& [key, entry] : appsList) entries.push_back(entry);
    // Setting stop ends the walk after the current entry.
    bool stop = false;
    for (const auto& entry : entries) {
        action(entry, stop);
        if (stop) break;
    }
}
