/*
 * Walks every entry of the shared leftovers list and collects each distinct shared item found in
 * the groups of that entry's dependency list. Only after the walk ends does it ask each collected
 * item to drop its duplicate remains, so no removal happens while the list is being iterated.
 */
#include "leftovers/DuplicateRemainsFilter.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/AppsListsAccess.h"

void DuplicateRemainsFilter::removeDuplicates() {
    auto& lists = AppsListsAccess::shared();
    const auto leftovers = lists.leftoversList();
    if (!leftovers) return;
    std::vector<std::shared_ptr<AppDependencyItem>> shared;
    // Items are compared by address. An item reached through two entries or two groups is
    // collected once, so removeLeftoverDuplicates runs once per item.
    std::unordered_set<const AppDependencyItem*> seen;
    lists.iterateAllItemsOfList(leftovers, [&](const AppsContainerPtr& entry, bool&) {
        auto list = entry ? entry->getDependencies() : nullptr;
        if (!list) return;
        for (const auto& name : list->getFastNamesOfGroups()) {
            auto group = list->getGroupWithName(name);
            if (!group) continue;
            for (const auto& item : group->buildCopyOfItemsArray())
                if (item && item->isShared() && seen.insert(item.get()).second) shared.push_back(item);
        }
    });
    for (const auto& item : shared) item->removeLeftoverDuplicates();
}
