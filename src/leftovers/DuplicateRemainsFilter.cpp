#include "leftovers/DuplicateRemainsFilter.h"

#include <memory>
#include <unordered_set>
#include <vector>

#include "catalogue/AppsContainer.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"

void DuplicateRemainsFilter::removeDuplicates() {
    const auto& leftovers = AppsListManager::GetInstance().getLeftovers();
    if (!leftovers) return;
    std::vector<std::shared_ptr<AppDependencyItem>> shared;
    std::unordered_set<const AppDependencyItem*> seen;
    leftovers->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool&) {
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
