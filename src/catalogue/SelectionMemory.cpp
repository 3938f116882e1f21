/*
 * Remembers which files the user chose to remove for each entry, keyed by the entry's unique
 * identifier, and reapplies that choice to a later list. Alongside each path it keeps the
 * protecting entries reported by SharedFilesGate at save time, so a restored selection takes a
 * shared file only from an entry the user had already agreed to take it from.
 */
#include "catalogue/SelectionMemory.h"

#include <algorithm>

#include "catalogue/AppsList.h"
#include "knowledge/DomainIdentifierBuilder.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/RemovalOwnershipCheck.h"
#include "leftovers/SharedFilesGate.h"

void SelectionMemory::saveSelectionOfList(const std::shared_ptr<AppsList>& list) {
    if (!list) return;
    // The stop flag is left untouched, so every entry is saved.
    list->iterateAllItemsWithAction([this](const AppsContainerPtr& appItem, bool&) { saveSelectionOfAppItem(appItem); });
}

void SelectionMemory::saveSelectionOfAppItem(const AppsContainerPtr& appItem) {
    if (!appItem) return;
    auto dependencies = appItem->getDependencies();
    if (!dependencies) return;
    const SelectionRun run({appItem});
    for (const auto& item : dependencies->getRemoveList()) {
        if (!item) continue;
        saveSelectionInDomainIdentifierForPath(appItem->domainIdentifier(), item->getPath());
        if (appItem->domainIdentifier())
            m_confirmedAgainst[appItem->domainIdentifier()->uniqueIdentifier()][item->getPath()] =
                SharedFilesGate::protectingEntries(*item, run);
    }
}

void SelectionMemory::saveSelectionInDomainIdentifierForPath(const DomainIdentifierPtr& domainIdentifier,
                                                             const std::optional<std::string>& path) {
    if (!path || path->empty() || !domainIdentifier) return;
    const auto& uniqueIdentifier = domainIdentifier->uniqueIdentifier();
    // Paths without a usable key are dropped rather than stored under an empty one.
    if (uniqueIdentifier.empty()) return;
    m_selection[uniqueIdentifier].insert(*path);
}

void SelectionMemory::applySelectionToList(const std::shared_ptr<AppsList>& list) const {
    if (!list) return;
    auto& builder = DomainIdentifierBuilder::shared();
    auto& generator = AppDependencyItemGenerator::GetInstance();
    for (const auto& [uniqueIdentifier, paths] : m_selection) {
        auto identifier = builder.restoreDomainIdentifierByUniqueIdentifier(std::string_view(uniqueIdentifier));
        auto appItem = identifier ? list->getAppWithIdentifier(identifier) : nullptr;
        auto dependencies = appItem ? appItem->getDependencies() : nullptr;
        if (!dependencies) continue;
        const SelectionRun run({appItem});
        const auto confirmed = m_confirmedAgainst.find(uniqueIdentifier);
        for (const auto& path : paths) {
            auto item = generator.getCachedItemByPath(path);
            // Paths no longer cached, or no longer among this entry's dependencies, are left
            // unselected.
            if (!item || !dependencies->isContainsItem(item)) continue;
            // Taken from an application only when the user had agreed to
            // take it from that very application.
            std::set<std::string> agreed;
            if (confirmed != m_confirmedAgainst.end())
                if (auto found = confirmed->second.find(path); found != confirmed->second.end()) agreed = found->second;
            const auto protecting = SharedFilesGate::protectingEntries(*item, run);
            // Example: saved protectors {A}, now {A, B}: B was never agreed, so the file stays
            // unselected; now {} always passes; a path with no saved record passes only when
            // nothing protects it.
            if (!std::includes(agreed.begin(), agreed.end(), protecting.begin(), protecting.end())) continue;
            // Only a path that some entry protects is noted as confirmed.
            if (!protecting.empty()) RemovalOwnershipCheck::noteConfirmedPath(path);
            item->setSelection(true);
        }
    }
}
