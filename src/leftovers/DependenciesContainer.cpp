/*
 * Implements the container protocol over one AppDependenciesList, which it creates with itself as
 * both owner and listener. Each selection call builds a run of this entry alone unless a run is
 * passed in, and hands it to the list or to each group. Group loops go through the list's group
 * names and fetch each group by name, skipping names that no longer resolve. Item loops work on
 * copies of the item arrays, so adding or removing items during a loop does not disturb it. The
 * list's notifications come back as refreshes of the entry and calls to the owner and panel
 * listeners.
 */
#include "leftovers/DependenciesContainer.h"

#include "foundation/PathsGenerator.h"
#include "foundation/StringUtils.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/AppsListsAccess.h"

// Shared by every container of the process. The atomic increment gives each new container a
// distinct number, even when two are made at once.
std::atomic<int64_t> DependenciesContainer::s_counter{0};

DependenciesContainer::DependenciesContainer(Private, const std::shared_ptr<AppsContainer>& appItem_)
    : uid(++s_counter), appItem(appItem_) {}

std::shared_ptr<DependenciesContainer> DependenciesContainer::initWithAppItem(const std::shared_ptr<AppsContainer>& appItem) {
    auto container = std::make_shared<DependenciesContainer>(Private{}, appItem);
    // The list is made only after the shared pointer exists, because it needs the container as
    // owner and listener. The constructor cannot hand out a shared reference to itself.
    container->_dependenciesList = AppDependenciesList::initWithContainerWithListener(container, container);
    return container;
}

SelectionRun DependenciesContainer::runOfThisEntry() const {
    return SelectionRun({getAppItem()});
}

void DependenciesContainer::performCompleteRemoveSelection() {
    // Selecting everything goes through setSelection, so the shared-files gate still applies with
    // this entry as the run.
    setSelection(true);
}

void DependenciesContainer::selectWithKeepCommonServiceFiles() {
    selectWithKeepCommonServiceFilesInRun(runOfThisEntry());
}

void DependenciesContainer::selectWithKeepCommonServiceFilesInRun(const SelectionRun& run) {
    // Items are selected one by one rather than per group, so each item can be kept or selected on
    // its own.
    for (const auto& name : _dependenciesList->buildOrderedNamesOfGroups()) {
        auto group = _dependenciesList->getGroupWithName(name);
        if (!group) continue;
        const bool isExecutables = group->getType() == APP_DEP_GROUP_EXECUTABLES;
        for (const auto& item : group->buildCopyOfItemsArray()) {
            // An executable another installed application still runs is a
            // common file too.
            const bool keep = isExecutables ? SharedFilesGate::isProtected(*item, run) : item->isShared();
            if (!keep) item->setSelection(true);
        }
    }
    // A single notification is sent after the whole walk rather than one per item.
    _dependenciesList->notifyViewModelListenersThatSelectionChanged();
}

void DependenciesContainer::performResetSelectionWithResetPreviousState(bool resetPrevious) {
    performResetSelectionInRun(resetPrevious, runOfThisEntry(), SharedFilesConfirmation::NotGiven);
}

void DependenciesContainer::performResetSelectionInRun(bool resetPrevious, const SelectionRun& run,
                                                       SharedFilesConfirmation confirmation) {
    for (const auto& name : _dependenciesList->getFastNamesOfGroups()) {
        auto group = _dependenciesList->getGroupWithName(name);
        if (!group) continue;
        // Groups the application does not need to run are selected through the gate. Needed groups
        // are unselected only with resetPrevious, and are otherwise left as they are.
        if (!AppDependencyGroup::IsGroupNeedForExecution(name)) group->setSelectionInRun(true, run, confirmation);
        else if (resetPrevious) group->setSelection(false);
    }
}

bool DependenciesContainer::hasItemsForResetSelection() const {
    for (const auto& name : _dependenciesList->getFastNamesOfGroups()) {
        // Groups needed to run are ignored, so only groups that a reset would select count.
        if (AppDependencyGroup::IsGroupNeedForExecution(name)) continue;
        auto group = _dependenciesList->getGroupWithName(name);
        if (group && group->getCountOfItems() > 0) return true;
    }
    return false;
}

void DependenciesContainer::addAllItemsToWithBinaries(const std::shared_ptr<DependenciesContainerProtocol>& other,
                                                      bool withBinaries) {
    if (!other) return;
    auto target = other->dependenciesList();
    if (!target) return;
    const std::string& binaries = AppDependencyGroup::GetBinariesGroupName();
    for (const auto& name : _dependenciesList->getFastNamesOfGroups()) {
        // Matched by group name against the executables group's name.
        if (!withBinaries && name == binaries) continue;
        auto group = _dependenciesList->getGroupWithName(name);
        if (!group) continue;
        // Each item goes into the other list's group of the same name. The pointers are shared, so
        // both containers then hold the same item objects.
        for (const auto& item : group->buildCopyOfItemsArray()) target->addDependencyItemToGroupWithNameForced(item, name, true);
    }
}

void DependenciesContainer::addFileItem(const std::shared_ptr<DepFileItem>& depItem) {
    // The generator may return nothing for a file; in that case nothing is added.
    if (auto item = AppDependencyItemGenerator::GetInstance().createWithDepItem(depItem))
        _dependenciesList->addDependencyItem(item);
}

void DependenciesContainer::addAppDependencyItem(const std::shared_ptr<AppDependencyItem>& item) {
    _dependenciesList->addDependencyItem(item);
}

void DependenciesContainer::removeAllItemsFrom(const std::shared_ptr<DependenciesContainerProtocol>& other) {
    if (!other) return;
    auto source = other->dependenciesList();
    if (!source) return;
    for (const auto& name : source->getFastNamesOfGroups()) {
        auto group = source->getGroupWithName(name);
        if (!group) continue;
        // Removal goes by the other list's group names. An item is removed here only from the
        // group with the same name.
        for (const auto& item : group->buildCopyOfItemsArray()) _dependenciesList->removeItemFromGroupWithName(item, name);
    }
}

void DependenciesContainer::removeAllItemsRemovedByUser() {
    _dependenciesList->removeAllItemsRemovedByUser();
}

bool DependenciesContainer::isAllBinariesInTrash() const {
    const std::string& trash = PathsGenerator::GetInstance().buildTrashDirectory();
    auto group = _dependenciesList->getGroupWithName(AppDependencyGroup::GetBinariesGroupName());
    // No executables group, or an empty one, counts as not in the Trash.
    if (!group || group->getCountOfItems() == 0) return false;
    for (const auto& item : group->buildCopyOfItemsArray()) {
        const std::string path = item->getPathOfItem();
        if (path.empty()) continue;
        // Items without a path are skipped, and one executable outside the Trash is enough for
        // false. Example: one executable in the Trash and one in Applications gives false.
        if (!isInFolder(path, trash)) return false;
    }
    return true;
}

REMOVE_STATE DependenciesContainer::getRemoveState() const {
    return _dependenciesList->getRemoveState();
}

void DependenciesContainer::setSelection(bool selected) {
    setSelectionInRun(selected, runOfThisEntry(), SharedFilesConfirmation::NotGiven);
}

void DependenciesContainer::setSelectionInRun(bool selected, const SelectionRun& run,
                                              SharedFilesConfirmation confirmation) {
    _dependenciesList->setSelectionInRun(selected, run, confirmation);
}

bool DependenciesContainer::isCanChangeSelection() const {
    // Selection is locked while any scan runs.
    return !AppsListsAccess::shared().isScanning();
}

bool DependenciesContainer::isSizeCalculated() const {
    // While a scan runs, sizes count as not calculated, and getTotalSize then gives 0.
    if (AppsListsAccess::shared().isScanning()) return false;
    return _dependenciesList->isAllDependenciesCalculated();
}

int64_t DependenciesContainer::getTotalSize() const {
    return isSizeCalculated() ? _dependenciesList->getTotalSize() : 0;
}

uint64_t DependenciesContainer::getSizeOfDependenciesInRemoveList() const {
    return _dependenciesList->getSizeOfDependenciesInRemoveList();
}

// Notifications from the list.

void DependenciesContainer::itemsOfGroupChanged(const std::shared_ptr<AppDependencyGroup>& group) {
    if (!group) return;
    auto entry = getAppItem();
    if (entry) {
        // A leftover entry recomputes its info on any change. An application entry does so only
        // when the group holds application infos.
        if (entry->isLeftover()) entry->updateLeftoverInfoBecauseItemsChanged();
        else if (group->isContainsAppInfos()) entry->updateInfoBecausePathsChanged();
    }
    // The panel hears of every group change, even when no entry is left to pass.
    if (auto panel = userListener()) panel->onAppItemDependenciesChanged(entry);
}

void DependenciesContainer::onDepencyItemAddedToGroup(const std::shared_ptr<AppDependencyItem>&,
                                                      const std::shared_ptr<AppDependencyGroup>& group) {
    itemsOfGroupChanged(group);
}

void DependenciesContainer::onDepencyItemRemovedFromGroup(const std::shared_ptr<AppDependencyItem>&,
                                                          const std::shared_ptr<AppDependencyGroup>& group) {
    itemsOfGroupChanged(group);
}

void DependenciesContainer::onDependenciesListChanged(const std::shared_ptr<AppDependenciesList>& list) {
    // Notifications from any other list are ignored.
    if (list != _dependenciesList) return;
    auto entry = getAppItem();
    if (auto owner = listener()) {
        // A list left without items removes the entry from its owner's list. Example: when the
        // last item goes away, the owner gets onAppItemRemoved, not a change.
        if (_dependenciesList->getTotalCountOfDependencies() < 1) owner->onAppItemRemoved(entry);
        else owner->onAppItemDependenciesChanged(entry);
    }
    if (auto panel = userListener()) panel->onAppItemDependenciesChanged(entry);
}

void DependenciesContainer::onDependencyRemoveListChangedIn(const std::shared_ptr<AppDependenciesList>& list) {
    if (list != _dependenciesList) return;
    // Only the owner hears selection changes; the panel is not told.
    if (auto owner = listener()) owner->onAppItemSelectionChanged(getAppItem());
}
