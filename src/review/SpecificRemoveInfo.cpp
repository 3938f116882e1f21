/*
 * Builds the custom selections of a removal request from its definitions. For each definition it
 * walks the item's dependency groups and drops items by the definition's options: groups needed
 * for execution on a reset, common files, copies other than the chosen bundle, and shared files
 * without confirmation. It files each remaining item under every top-level entry that holds it,
 * keeping the order in which entries first appear. keptForCopiesThatStay then removes items the
 * removal would keep for a copy that stays installed. Each entry still in the lists with items
 * left gets one selection, and a group whose every dependency was chosen also queues its common
 * folder. calculateDependencyInfo sums the stored selections' counts and known sizes.
 */
#include "review/SpecificRemoveInfo.h"

#include <algorithm>
#include <set>
#include <unordered_map>

#include "catalogue/AppsGroupItem.h"
#include "catalogue/AppsListManager.h"
#include "knowledge/DomainIdentifierBuilder.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/RemovalOwnershipCheck.h"

namespace {
// The chosen items per top-level entry, in the order the entries came up.
class ChosenItems {
public:
    void add(const std::string& entryIdentity, const std::shared_ptr<AppDependencyItem>& item) {
        // The first add of an entry fixes its place in the order; the seen set drops an item added
        // twice to the same entry, while the same item may still sit under several entries.
        auto [it, isNew] = m_byEntry.try_emplace(entryIdentity);
        if (isNew) m_order.push_back(entryIdentity);
        if (it->second.seen.insert(item.get()).second) it->second.items.push_back(item);
    }
    const std::vector<std::string>& entries() const { return m_order; }
    const std::vector<std::shared_ptr<AppDependencyItem>>& itemsOf(const std::string& entryIdentity) const {
        // at throws for an entry never added; the callers here only pass names taken from
        // entries().
        return m_byEntry.at(entryIdentity).items;
    }

private:
    struct Items {
        std::set<const AppDependencyItem*> seen;
        std::vector<std::shared_ptr<AppDependencyItem>> items;
    };
    std::vector<std::string> m_order;
    std::unordered_map<std::string, Items> m_byEntry;
};

// The chosen files the removal would keep only because the request leaves
// another copy of an application it takes installed (Player.app stays when
// Player Beta.app alone is dropped, and so do the containers of their common
// identifier). Offering them would end every run with failures no further
// try can mend: they are left unchosen, as the entry lists them.
std::set<const AppDependencyItem*> keptForCopiesThatStay(const ChosenItems& chosen) {
    std::set<std::string> chosenPaths;
    for (const auto& identity : chosen.entries())
        for (const auto& item : chosen.itemsOf(identity)) chosenPaths.insert(item->getPath());
    RemovalRunScope scope;
    scope.installed = RemovalOwnershipCheck::installedApplications();
    // runBundles starts as an empty set rather than none, so it holds exactly the installed
    // bundles whose paths were chosen.
    scope.runBundles.emplace();
    for (const auto& app : *scope.installed)
        if (chosenPaths.count(app.bundlePath)) scope.runBundles->insert(app.bundlePath);
    // Copies share the bundle identifier (or, without one, the entry).
    auto copyKey = [](const InstalledApplication& app) {
        // The prefixes keep a bundle identifier from ever equalling an entry's unique identifier.
        return app.identifier.empty() ? "u:" + app.uniqueIdentifier : "i:" + app.identifier;
    };
    std::set<std::string> takenCopies, stayingCopies;
    for (const auto& app : *scope.installed)
        (scope.runBundles->count(app.bundlePath) ? takenCopies : stayingCopies).insert(copyKey(app));
    // When no taken application shares its key with one that stays, nothing can be kept for a copy
    // and the per-item check is skipped: with Player.app untaken and Player Beta.app taken under
    // the same identifier, the key is in both sets and the check runs.
    if (std::none_of(takenCopies.begin(), takenCopies.end(), [&](const std::string& key) { return stayingCopies.count(key); }))
        return {};
    auto& manager = AppsListManager::GetInstance();
    for (const auto& identity : chosen.entries()) {
        // Every entry of the request, and each member of a group among them, goes into the scope's
        // run identifiers before any item is checked.
        scope.runIdentifiers.insert(identity);
        // A group's members are in the run with it.
        auto domain = DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(std::string_view(identity));
        if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(domain ? manager.appByIdentifier(domain) : nullptr))
            for (const auto& member : group->childrenCopy())
                if (member && member->domainIdentifier()) scope.runIdentifiers.insert(member->domainIdentifier()->uniqueIdentifier());
    }
    std::set<const AppDependencyItem*> kept;
    for (const auto& identity : chosen.entries())
        for (const auto& item : chosen.itemsOf(identity))
            if (!kept.count(item.get()) && RemovalOwnershipCheck::isKeptForCopyThatStays({item->getPath()}, scope))
                kept.insert(item.get());
    return kept;
}
}  // namespace

void SpecificRemoveInfo::addCustomSelectionsThatRepresentDefinitions(
    const std::vector<std::shared_ptr<SpecificRemoveInfoCustomSelectionDefinition>>& definitions) {
    // Every definition's item joins the run first, so a file shared only among the request's own
    // entries is judged against all of them.
    SelectionRun run;
    for (const auto& definition : definitions)
        if (definition) run.add(definition->item());

    ChosenItems chosen;
    for (const auto& definition : definitions) {
        if (!definition || !definition->item()) continue;
        auto list = definition->item()->getDependencies();
        if (!list) continue;
        list->iterateAllDependencyGroupsWithBlock([&](const std::shared_ptr<AppDependencyGroup>& group) {
            // A reset leaves out the groups needed for execution.
            if (definition->selectForReset() && AppDependencyGroup::IsGroupNeedForExecution(group->getName())) return;
            const auto& chosenBundle = definition->chosenBundle();
            const auto listedBundle = definition->item()->getInteractiveURL();
            for (const auto& item : group->buildCopyOfItemsArray()) {
                if (definition->withoutCommonFiles() && item->isShared()) continue;
                // Of the application's copies, the one the request names.
                const bool copy = SharedFilesGate::isAnotherCopy(*item) || (listedBundle && item->getPath() == *listedBundle);
                // With a chosen bundle, other copies are skipped and the chosen one is taken
                // without the shared-file gate; without one, every item must pass the gate.
                if (chosenBundle && copy) {
                    if (item->getPath() != *chosenBundle) continue;
                } else if (!SharedFilesGate::maySelectNotingConfirmation(*item, run, definition->sharedFilesConfirmation())) {
                    continue;
                }
                std::set<std::shared_ptr<AppsContainer>> holders;
                item->addAppItemsToSet(holders);
                for (const auto& holder : holders) {
                    // Only top-level holders with a domain identifier receive the item; a holder
                    // with a parent is passed over.
                    if (holder->parent() || !holder->domainIdentifier()) continue;
                    chosen.add(holder->domainIdentifier()->uniqueIdentifier(), item);
                }
            }
        });
    }

    const auto kept = keptForCopiesThatStay(chosen);
    auto& manager = AppsListManager::GetInstance();
    for (const auto& identity : chosen.entries()) {
        auto domain = DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(std::string_view(identity));
        auto entry = domain ? manager.appByIdentifier(domain) : nullptr;
        if (!entry) continue;  // gone from the lists meanwhile
        std::vector<std::shared_ptr<AppDependencyItem>> items;
        for (const auto& item : chosen.itemsOf(identity))
            if (!kept.count(item.get())) items.push_back(item);
        // An entry whose items were all kept for a staying copy gets no selection.
        if (items.empty()) continue;
        addCustomSelection(SpecificRemoveInfoCustomSelection::initWithItemAndDependencies(entry, items));
        if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(entry)) {
            auto list = group->getDependencies();
            // The common folder is queued only when the entry's selection has as many items as the
            // group's full dependency count: 5 of 5 queues it, 4 of 5 does not.
            if (list && int64_t(items.size()) == list->getTotalCountOfDependencies()) addEmptyFolderPathForGroup(group);
        }
    }
}

void SpecificRemoveInfo::addCustomSelection(const std::shared_ptr<SpecificRemoveInfoCustomSelection>& selection) {
    // A null selection is ignored.
    if (selection) _mutableCustomSelection.push_back(selection);
}

void SpecificRemoveInfo::addEmptyFolderPathForGroup(const std::shared_ptr<AppsGroupItem>& group) {
    // Nothing is queued without permission to remove the combined path or without a common path.
    if (!group || !group->canRemoveCombinedPath() || !group->commonPath()) return;
    _removePaths.push_back(*group->commonPath());
}

std::shared_ptr<SpecificRemoveDependenciesInfo> SpecificRemoveInfo::calculateDependencyInfo() const {
    auto info = std::make_shared<SpecificRemoveDependenciesInfo>();
    for (const auto& selection : _mutableCustomSelection) {
        for (const auto& item : selection->dependencies()) {
            if (!item) continue;
            // Items of unknown size still count toward the number of items.
            info->setCount(info->count() + 1);
            // An unknown size is no number of bytes: it only marks the sum as
            // not yet complete.
            if (item->isNeedCalculateSize()) info->setIsSizeCalculated(false);
            else info->setSize(info->size() + int64_t(item->getSize()));
            // A size still being calculated also clears the flag, even when a size was already
            // added for the item.
            if (item->isSizeCalculating()) info->setIsSizeCalculated(false);
        }
    }
    return info;
}

void SpecificRemoveInfo::iterateCustomSelections(const CustomSelectionVisitor& visitor) const {
    // An empty visitor is ignored.
    if (!visitor) return;
    for (const auto& selection : _mutableCustomSelection) visitor(selection->item(), selection->dependencies());
}
