/*
 * Builds a run model's display items from one of two sources: a request's custom selections, or
 * the live ticks of the applications and leftovers lists together with the ticked extensions. It
 * also gathers the ticked dependency items of both lists with duplicates removed. topLevelEntries
 * is the walk over both lists that both paths share. Each display item goes through the sink's
 * factory, which takes the item, its dependencies and its type before the item is built. A
 * request's empty folder paths are added after all the display items.
 */
#include "review/TrashCollector.h"

#include <unordered_set>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "removal/ExtensionRemoveListSource.h"

namespace {

// The lists' top-level entries in their stored order: the applications list,
// then the leftovers list.
std::vector<AppsContainerPtr> topLevelEntries() {
    // -1 asks getAppsWithSort for the stored order rather than a sort. A null list is skipped and
    // null entries are dropped, so callers can dereference every entry they get.
    constexpr SORT_TYPE kStoredOrder = -1;
    std::vector<AppsContainerPtr> entries;
    auto& manager = AppsListManager::GetInstance();
    for (const auto& list : {manager.getList(), manager.getLeftovers()}) {
        if (!list) continue;
        for (auto& entry : list->getAppsWithSort(kStoredOrder))
            if (entry) entries.push_back(std::move(entry));
    }
    return entries;
}

void addAppItem(RemoverDisplayInfoSink& info, const AppsContainerPtr& entry,
                std::optional<RemoveDisplayAppItemFactoryRole::Dependencies> dependencies,
                RemoveDisplayAppItemRemoveType type) {
    auto factory = info.newRemoveDisplayAppItemFactory();
    // A sink that hands out no factory gets no item for this entry.
    if (!factory) return;
    factory->setItem(entry);
    // addCurrentSelection passes std::nullopt for a wholly ticked entry and the remove list for a
    // partly ticked one.
    factory->setDependencies(std::move(dependencies));
    factory->setType(type);
    info.addRemoveDisplayItem(factory->buildRemoveDisplayAppItem());
}

void addCustomSelections(RemoverDisplayInfoSink& info, const SpecificRemoveDescription& request) {
    // Every item is built before any is added, so the model sees the request whole.
    std::vector<std::shared_ptr<RemoveDisplayItemRole>> built;
    request.iterateCustomSelections(
        [&](const AppsContainerPtr& entry, const std::vector<std::shared_ptr<AppDependencyItem>>& chosen) {
            // A null entry or a missing factory drops only this selection; the others are still
            // built.
            if (!entry) return;
            auto factory = info.newRemoveDisplayAppItemFactory();
            if (!factory) return;
            auto all = entry->getDependencies();
            // The type is chosen by count. If the entry's list reports 5 items in total, 5 chosen
            // gives Uninstall and 3 chosen gives CleanUp. An entry with no dependency list has a
            // total of 0, so any selection of it, even an empty one, becomes Uninstall.
            int64_t total = all ? all->getTotalCountOfDependencies() : 0;
            factory->setItem(entry);
            factory->setDependencies(chosen);
            factory->setType(int64_t(chosen.size()) >= total ? RemoveDisplayAppItemRemoveType::Uninstall
                                                             : RemoveDisplayAppItemRemoveType::CleanUp);
            built.push_back(factory->buildRemoveDisplayAppItem());
        });
    for (const auto& item : built) info.addRemoveDisplayItem(item);
}

void addCurrentSelection(RemoverDisplayInfoSink& info) {
    for (const auto& entry : topLevelEntries()) {
        auto container = entry->dependenciesContainer();
        if (!container) continue;
        // An entry without a dependencies container adds nothing. Nothing-selected and any other
        // state also fall to the default and add nothing.
        switch (container->getRemoveState()) {
        case REMOVE_STATE_ALL_SELECTED:
            // A wholly ticked entry passes no explicit item list. A leftovers entry is still shown
            // as a clean-up, never as an uninstall.
            addAppItem(info, entry, std::nullopt,
                       entry->isLeftover() ? RemoveDisplayAppItemRemoveType::CleanUp
                                           : RemoveDisplayAppItemRemoveType::Uninstall);
            break;
        case REMOVE_STATE_PARTLY_SELECTED: {
            auto list = entry->getDependencies();
            // A partly ticked entry is added only when both the remove-list count and the returned
            // vector show at least one item.
            if (!list || list->getCountOfDependenciesInRemoveList() < 1) break;
            auto selected = list->getRemoveList();
            if (selected.empty()) break;
            addAppItem(info, entry, std::move(selected), RemoveDisplayAppItemRemoveType::CleanUp);
            break;
        }
        default:
            break;
        }
    }
    // Extensions are added only on this path, after all the list entries. A missing source or a
    // null extension adds nothing.
    if (auto extensions = ExtensionRemoveListSource::shared())
        for (const auto& extension : extensions->buildRemoveList())
            if (extension) extension->addRepresentationToRemoveDisplayInfo(info);
}

}  // namespace

void TrashCollector::addRemoveDisplayItemsToInfoForSpecificRemove(
    RemoverDisplayInfoSink& info, const std::shared_ptr<const SpecificRemoveDescription>& specificRemove) {
    // A null request and a request that keeps the selection both use the live ticks. Only a
    // request that ignores the selection uses its custom selections.
    if (specificRemove && specificRemove->ignoringSelection())
        addCustomSelections(info, *specificRemove);
    else
        addCurrentSelection(info);
    // Empty folder paths come only from a request, so with no request the info gets none.
    if (!specificRemove) return;
    for (const auto& path : specificRemove->emptyFolderPathsForRemove()) info.addEmptyFolderPathForRemove(path);
}

void TrashCollector::addSelectedDependencyItemsTo(std::vector<std::shared_ptr<AppDependencyItem>>& array) {
    // One item per path program-wide: a file ticked under two entries is the
    // same object in both remove lists.
    std::unordered_set<std::shared_ptr<AppDependencyItem>> seen;
    for (const auto& entry : topLevelEntries()) {
        auto list = entry->getDependencies();
        if (!list) continue;
        for (auto& item : list->getRemoveList())
            if (item && seen.insert(item).second) array.push_back(std::move(item));
    }
}
