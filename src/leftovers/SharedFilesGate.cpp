#include "leftovers/SharedFilesGate.h"

#include "knowledge/DomainIdentifier.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/AppsListsAccess.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/RemovalOwnershipCheck.h"

SelectionRun::SelectionRun(const std::vector<std::shared_ptr<AppsContainer>>& entries) {
    for (const auto& entry : entries) add(entry);
}

void SelectionRun::add(const std::shared_ptr<AppsContainer>& entry) {
    if (!entry || !m_entries.insert(entry).second) return;
    if (auto members = AppsListsAccess::shared().groupMembers(entry))
        for (const auto& member : *members) add(member);
}

bool SelectionRun::contains(const std::shared_ptr<AppsContainer>& entry) const {
    return m_entries.count(entry) > 0;
}

std::set<std::string> SharedFilesGate::protectingEntries(const AppDependencyItem& item, const SelectionRun& run) {
    std::set<std::string> protecting;
    std::set<std::shared_ptr<AppsContainer>> holders;
    item.addAppItemsToSet(holders);
    const auto applications = AppsListsAccess::shared().applicationsList();
    if (!applications) return protecting;
    for (const auto& holder : holders) {
        if (holder->isLeftover() || holder->isGroupContainer()) continue;
        if (holder->getList() != applications || run.contains(holder)) continue;
        protecting.insert(holder->domainIdentifier() ? holder->domainIdentifier()->uniqueIdentifier() : std::string());
    }
    return protecting;
}

bool SharedFilesGate::isProtected(const AppDependencyItem& item, const SelectionRun& run) {
    std::set<std::shared_ptr<AppsContainer>> holders;
    item.addAppItemsToSet(holders);
    const auto applications = AppsListsAccess::shared().applicationsList();
    if (!applications) return false;
    for (const auto& holder : holders) {
        if (holder->isLeftover() || holder->isGroupContainer()) continue;
        if (holder->getList() != applications) continue;
        if (!run.contains(holder)) return true;
    }
    return false;
}

bool SharedFilesGate::maySelectNotingConfirmation(const AppDependencyItem& item, const SelectionRun& run,
                                                  SharedFilesConfirmation confirmation) {
    if (!isProtected(item, run)) return true;
    if (confirmation != SharedFilesConfirmation::Given) return false;
    RemovalOwnershipCheck::noteConfirmedPath(item.getPath());
    return true;
}

void SharedFilesGate::selectEntries(const std::vector<std::shared_ptr<AppsContainer>>& entries,
                                    SharedFilesConfirmation confirmation) {
    const SelectionRun run(entries);
    for (const auto& entry : entries) {
        if (!entry) continue;
        if (auto container = entry->dependenciesContainer()) container->setSelectionInRun(true, run, confirmation);
    }
}
