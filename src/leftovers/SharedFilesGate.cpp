/*
 * Decides, for each bulk selection, which found files may be ticked. A SelectionRun gathers the
 * entries of one selecting action together with their group members, and selectEntries builds one
 * run and passes it with the user's answer to each entry's dependencies container. isProtected and
 * protectingEntries look at the single application entries of the applications list that list an
 * item and pick out those outside the run. isAnotherCopy marks a second installed bundle of an
 * entry's application, which maySelectNotingConfirmation refuses outright. A protected file taken
 * with confirmation has its path noted for the removal's ownership check.
 */
#include "leftovers/SharedFilesGate.h"

#include "foundation/PathsGenerator.h"
#include "knowledge/DomainIdentifier.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/AppsListsAccess.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/RemovalOwnershipCheck.h"
#include "platform/Text.h"

SelectionRun::SelectionRun(const std::vector<std::shared_ptr<AppsContainer>>& entries) {
    for (const auto& entry : entries) add(entry);
}

void SelectionRun::add(const std::shared_ptr<AppsContainer>& entry) {
    // The insert result stops at an entry already in the run, so a member reached through two
    // groups, or a group listed twice, is walked once and the recursion ends.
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
    // The same filter as isProtected, but every outside entry is collected rather than stopping at
    // the first one.
    for (const auto& holder : holders) {
        if (holder->isLeftover() || holder->isGroupContainer()) continue;
        if (holder->getList() != applications || run.contains(holder)) continue;
        protecting.insert(holder->domainIdentifier() ? holder->domainIdentifier()->uniqueIdentifier() : std::string());
    }
    return protecting;
}

bool SharedFilesGate::isAnotherCopy(const AppDependencyItem& item) {
    const auto& file = item.getDepFileItem();
    if (!file || !file->isBundleDepItem()) return false;
    const auto& bundle = static_cast<const BundleDepFileItem&>(*file);
    // Only an application-info bundle that does not lie inside another application can be a copy.
    if (!BundleDepFileItem::IsAppInfoDepGroup(bundle.getGroupType()) || bundle.isInOtherApp()) return false;
    const auto& identifier = bundle.getBundleID();
    const std::string path = item.getPath();
    // A bundle with no identifier, or one lying in the Trash, is never counted as another
    // installed copy.
    if (!identifier || identifier->empty() || PathsGenerator::GetInstance().pathInTrash(path)) return false;
    std::set<std::shared_ptr<AppsContainer>> holders;
    item.addAppItemsToSet(holders);
    const auto applications = AppsListsAccess::shared().applicationsList();
    if (!applications) return false;
    for (const auto& holder : holders) {
        if (holder->isLeftover() || holder->isGroupContainer() || holder->getList() != applications) continue;
        const auto main = holder->getInteractiveURL();
        // The holder's own main bundle, at the item's very path, is skipped, so an application is
        // never a copy of itself.
        if (!main || *main == path) continue;
        // A main bundle missing from the generator's cache cannot be compared and is passed over.
        auto mainItem = AppDependencyItemGenerator::GetInstance().getCachedItemByPath(*main);
        const auto& mainFile = mainItem ? mainItem->getDepFileItem() : nullptr;
        if (!mainFile || !mainFile->isBundleDepItem()) continue;
        const auto& mainIdentifier = static_cast<const BundleDepFileItem&>(*mainFile).getBundleID();
        if (mainIdentifier && platform::equalsIgnoringCase(*mainIdentifier, *identifier)) return true;
    }
    return false;
}

bool SharedFilesGate::isProtected(const AppDependencyItem& item, const SelectionRun& run) {
    if (isAnotherCopy(item)) return true;
    std::set<std::shared_ptr<AppsContainer>> holders;
    item.addAppItemsToSet(holders);
    const auto applications = AppsListsAccess::shared().applicationsList();
    if (!applications) return false;
    for (const auto& holder : holders) {
        if (holder->isLeftover() || holder->isGroupContainer()) continue;
        if (holder->getList() != applications) continue;
        // The first outside holder decides: a file listed by A and B is protected in run {A},
        // because B is outside it, but not in run {A, B}.
        if (!run.contains(holder)) return true;
    }
    return false;
}

bool SharedFilesGate::maySelectNotingConfirmation(const AppDependencyItem& item, const SelectionRun& run,
                                                  SharedFilesConfirmation confirmation) {
    // Order matters: a copy is refused even with Given, an unprotected file is taken without
    // noting anything, and only a protected file taken with Given is noted.
    if (isAnotherCopy(item)) return false;
    if (!isProtected(item, run)) return true;
    if (confirmation != SharedFilesConfirmation::Given) return false;
    RemovalOwnershipCheck::noteConfirmedPath(item.getPath());
    return true;
}

void SharedFilesGate::selectEntries(const std::vector<std::shared_ptr<AppsContainer>>& entries,
                                    SharedFilesConfirmation confirmation) {
    // The run is built from the whole list first, so a file shared only among the selected entries
    // is not protected by any of them.
    const SelectionRun run(entries);
    for (const auto& entry : entries) {
        if (!entry) continue;
        if (auto container = entry->dependenciesContainer()) container->setSelectionInRun(true, run, confirmation);
    }
}
