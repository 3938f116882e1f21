/*
 * Keeps an app's dependency items in named groups, with each item in at most one group. A prefix
 * tree of the listed paths makes an item inside an already listed folder get only a report mark,
 * and a newly added folder removes the items below it in other groups. The list's totals follow
 * the groups through paired will/did-change callbacks. The remove list maps each selected item's
 * address to the item and, once known, its size; selection and size callbacks from the groups keep
 * it and its summed size current. Listeners hear of list and remove-list changes, view-model
 * listeners of selection changes.
 */
#include "leftovers/AppDependenciesList.h"

#include <algorithm>

#include "foundation/AppNotification.h"
#include "leftovers/AppsListsAccess.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/SizeCalculation.h"

namespace {
// The folder that holds a path: everything before its last "/" ("/" for a
// path directly below the root).
std::string containingFolder(const std::string& path) {
    // Trailing slashes are trimmed first. Example: "/a/b/" trims to "/a/b" and gives "/a"; "/a"
    // gives "/"; "/" gives "/"; a path without a slash, or an empty one, gives "".
    size_t end = path.size();
    while (end > 1 && path[end - 1] == '/') --end;
    size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) return std::string();
    if (slash == 0) return "/";
    return path.substr(0, slash);
}
}  // namespace

std::shared_ptr<AppDependenciesList> AppDependenciesList::initWithContainerWithListener(
    const std::shared_ptr<DependenciesContainerProtocol>& container,
    const std::shared_ptr<AppDependenciesListListener>& listener) {
    // Made through `make_shared`, so `shared_from_this`, used when groups are created and when
    // listeners are told, has an owner.
    auto list = std::make_shared<AppDependenciesList>(Private{});
    list->m_container = container;
    list->m_pListener = listener;
    return list;
}

bool AppDependenciesList::holdsGroup(const std::shared_ptr<AppDependencyGroup>& group) const {
    if (!group) return false;
    auto it = m_arrGroups.find(group->getName());
    // Identity, not only the name: a callback from a group that was erased from the map is ignored
    // even if a new group now has its name.
    return it != m_arrGroups.end() && it->second == group;
}

// Adding and removing.

void AppDependenciesList::addDependencyItem(const std::shared_ptr<AppDependencyItem>& item) {
    // The group type comes from the dep file item, so an item without one is not added.
    if (!item || !item->getDepFileItem()) return;
    addDependencyItemToGroup(item, item->getDepFileItem()->getGroupType());
}

void AppDependenciesList::addDependencyItemToGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                   APP_DEPENDENCY_GROUP_TYPE type) {
    addDependencyItemToGroupWithName(item, AppDependencyGroup::GetGroupNameByType(type));
}

void AppDependenciesList::addDependencyItemToGroupWithNameForced(const std::shared_ptr<AppDependencyItem>& item,
                                                                 const std::string& name, bool forced) {
    if (!item) return;
    auto owner = container();
    auto appItem = owner ? owner->getAppItem() : nullptr;
    // `forced` skips the check whether the item may belong to this app, which also allows a null
    // app item.
    if (!forced && !item->isCanBeDependencyItemOfAppItem(appItem)) return;
    // One group per item in a list: a second group would count the file twice
    // in the totals and leave the remove state short of "everything".
    if (isContainsItem(item)) return;

    const std::string path = item->getPath();
    if (!path.empty()) {
        // When the tree yields a listed path for the item's folder, the item is already covered.
        // It is not added and only records which path covered it.
        if (auto enclosing = m_prefixTree.terminatorPrefixForPath(containingFolder(path))) {
            if (const auto& depItem = item->getDepFileItem())
                depItem->addReportMarkThatWasRemovedDueToParentFolder(*enclosing);
            return;
        }
    }

    auto group = getOrCreateGroupWithName(name);
    // The path enters the tree only once the item really sits in the group, so the tree holds only
    // grouped paths.
    if (!group->addDependencyItem(item)) return;
    if (!group->isContainsItem(item)) return;  // taken straight out again: a remains file of an installed app
    if (!path.empty()) m_prefixTree.addPath(path);

    // Without an app item there is no size calculation, no pruning of sub-items and no listener
    // call.
    if (!appItem) return;
    if (item->isNeedCalculateSize()) {
        m_bIsSizeOfAllDepItemsCalculated = false;
        // During a scan the calculation is not started here; the flag stays false until the groups
        // report all sizes.
        if (!AppsListsAccess::shared().isScanning()) SizeCalculation::GetInstance().startCalculate();
    }
    // A folder added after its contents: the contents are removed now that the folder covers them.
    if (!path.empty()) removeSubItemsOfPath(item, path);
    if (auto l = listener()) l->onDependenciesListChanged(shared_from_this());
}

void AppDependenciesList::removeSubItemsOfPath(const std::shared_ptr<AppDependencyItem>& folderItem,
                                               const std::string& path) {
    // Returns at once when no listed path lies below this one.
    if (!m_prefixTree.hasSubpathsForPath(path)) return;
    // A one-path tree, used only to test the candidates against this folder.
    BundleFilePathPrefixTree folder;
    folder.addPath(path);
    const std::string& binaries = AppDependencyGroup::GetBinariesGroupName();
    for (const auto& name : getFastNamesOfGroups()) {
        // Items of the binaries group stay even when they lie inside the folder.
        if (name == binaries) continue;
        auto group = getGroupWithName(name);
        if (!group) continue;
        // Over a snapshot, so that a removal does not skip the next item.
        for (const auto& candidate : group->buildCopyOfItemsArray()) {
            if (candidate == folderItem) continue;
            // Strictly below the folder: the candidate's own folder is the
            // folder or lies inside it.
            const std::string candidatePath = candidate->getPath();
            // Example: for folder "/L/App", "/L/App/s/x" has folder "/L/App/s" and is removed,
            // while "/L/App" itself has folder "/L" and is kept.
            if (candidatePath.empty() || !folder.hasTerminatorPrefixForPath(containingFolder(candidatePath))) continue;
            // This also takes the candidate's path out of the tree.
            removeItemFromGroupWithName(candidate, name);
            if (const auto& depItem = candidate->getDepFileItem())
                depItem->addReportMarkThatWasRemovedDueToParentFolder(path);
        }
    }
}

void AppDependenciesList::removeItemFromGroupWithName(const std::shared_ptr<AppDependencyItem>& item,
                                                      const std::string& name) {
    if (!item) return;
    const std::string path = item->getPath();
    // The tree entry goes first. The group's removal then calls back through
    // `onDependencyItemWillRemovedFromGroup`, which drops the item from the remove list.
    if (!path.empty()) m_prefixTree.removePath(path);
    if (auto group = getGroupWithName(name)) group->removeDependencyItem(item);
}

void AppDependenciesList::removeItemWithPathFromGroupWithName(const std::string& path, const std::string& name) {
    if (!path.empty()) m_prefixTree.removePath(path);
    if (auto group = getGroupWithName(name)) group->removeDependencyItemWithPath(path);
}

// Groups.

std::vector<std::string> AppDependenciesList::getFastNamesOfGroups() const {
    // Names come in the map's own order; `buildOrderedNamesOfGroups` gives the type order.
    std::vector<std::string> names;
    names.reserve(m_arrGroups.size());
    for (const auto& [name, group] : m_arrGroups) names.push_back(name);
    return names;
}

std::vector<std::string> AppDependenciesList::buildOrderedNamesOfGroups() const {
    std::vector<std::string> names;
    // Walks the group types in order and keeps only names that have a group. A group whose name
    // belongs to no type is not listed.
    for (APP_DEPENDENCY_GROUP_TYPE type = 0; type < kAppDependencyGroupTypesCount; ++type) {
        const std::string& name = AppDependencyGroup::GetGroupNameByType(type);
        if (m_arrGroups.count(name)) names.push_back(name);
    }
    return names;
}

std::shared_ptr<AppDependencyGroup> AppDependenciesList::getGroupWithName(const std::string& name) const {
    auto it = m_arrGroups.find(name);
    return it == m_arrGroups.end() ? nullptr : it->second;
}

std::shared_ptr<AppDependencyGroup> AppDependenciesList::getGroupWithType(APP_DEPENDENCY_GROUP_TYPE type) const {
    return getGroupWithName(AppDependencyGroup::GetGroupNameByType(type));
}

std::shared_ptr<AppDependencyGroup> AppDependenciesList::getOrCreateGroupWithName(const std::string& name) {
    // An empty name falls back to the unknown group.
    const std::string& key = name.empty() ? AppDependencyGroup::GetUnknownGroupName() : name;
    if (auto existing = getGroupWithName(key)) return existing;
    // The group is created with this list as its owner, which is where its callbacks arrive.
    auto group = AppDependencyGroup::CreateGroupWithName(key, shared_from_this());
    m_arrGroups.emplace(key, group);
    return group;
}

std::vector<std::shared_ptr<AppDependencyItem>> AppDependenciesList::getRemoveList() const {
    std::vector<std::shared_ptr<AppDependencyItem>> items;
    items.reserve(m_arrRemoveList.size());
    // Items come in the order of their map keys, which are item addresses.
    for (const auto& [key, entry] : m_arrRemoveList) items.push_back(entry.first);
    return items;
}

std::shared_ptr<AppDependencyGroup> AppDependenciesList::findGroupThatContains(
    const std::shared_ptr<AppDependencyItem>& item) const {
    for (const auto& [name, group] : m_arrGroups)
        if (group->isContainsItem(item)) return group;
    return nullptr;
}

bool AppDependenciesList::isContainsItem(const std::shared_ptr<AppDependencyItem>& item) const {
    return findGroupThatContains(item) != nullptr;
}

bool AppDependenciesList::isContainsGroup(const std::shared_ptr<AppDependencyGroup>& group) const {
    return holdsGroup(group);
}

bool AppDependenciesList::isAllDependenciesCalculated() {
    // The cached true is cleared whenever an item that still needs its size is added, and is set
    // again only once every group reports done.
    if (m_bIsSizeOfAllDepItemsCalculated) return true;
    for (const auto& [name, group] : m_arrGroups)
        if (!group->isAllDependenciesCalculated()) return false;
    m_bIsSizeOfAllDepItemsCalculated = true;
    return true;
}

bool AppDependenciesList::hasSharedItemsExcludingSelected(bool excludingSelected) const {
    for (const auto& [name, group] : m_arrGroups)
        if (group->hasSharedItemsExcludingSelected(excludingSelected)) return true;
    return false;
}

bool AppDependenciesList::isCanChangeSelection() const {
    auto owner = container();
    // Selection may change only with an owner that has an app item and that itself allows the
    // change.
    return owner && owner->getAppItem() && owner->isCanChangeSelection();
}

void AppDependenciesList::setSelectionInRun(bool selected, const SelectionRun& run,
                                            SharedFilesConfirmation confirmation) {
    if (!isCanChangeSelection()) return;
    std::vector<std::shared_ptr<AppDependencyGroup>> groups;
    // The groups are copied first, so a callback that changes the map does not disturb this loop.
    for (const auto& [name, group] : m_arrGroups) groups.push_back(group);
    for (const auto& group : groups) group->setSelectionInRun(selected, run, confirmation);
}

void AppDependenciesList::addViewModelListener(const std::shared_ptr<AppDependenciesListViewModelListener>& listener) {
    // Null and duplicate listeners are not added.
    if (listener && std::find(viewModelListeners.begin(), viewModelListeners.end(), listener) == viewModelListeners.end())
        viewModelListeners.push_back(listener);
}

void AppDependenciesList::removeViewModelListener(const std::shared_ptr<AppDependenciesListViewModelListener>& listener) {
    std::erase(viewModelListeners, listener);
}

void AppDependenciesList::notifyViewModelListenersThatSelectionChanged() {
    auto self = shared_from_this();
    // Loops over a copy, so a listener may remove itself during its callback.
    for (const auto& listener : std::vector(viewModelListeners)) listener->onListSelectionDidChange(self);
}

REMOVE_STATE AppDependenciesList::getRemoveState() const {
    if (m_arrRemoveList.empty()) return REMOVE_STATE_NOTHING_SELECTED;
    // Compares counts. Example: with 5 dependencies, 3 selected is partly selected and 5 is all
    // selected.
    if (int64_t(m_arrRemoveList.size()) < m_nTotalCountOfDependencies) return REMOVE_STATE_PARTLY_SELECTED;
    return REMOVE_STATE_ALL_SELECTED;
}

void AppDependenciesList::removeAllItemsRemovedByUser() {
    for (const auto& name : getFastNamesOfGroups()) {
        auto group = getGroupWithName(name);
        if (!group) continue;
        std::vector<std::shared_ptr<AppDependencyItem>> removed;
        // Collects first and removes afterwards, so the group is not changed while it is being
        // walked.
        group->collectAllRemovedItems(removed);
        for (const auto& item : removed) group->removeDependencyItem(item);
    }
}

bool AppDependenciesList::hasServiceFiles() const {
    for (const auto& [name, group] : m_arrGroups)
        if (!AppDependencyGroup::IsGroupNeedForExecution(name) && group->getCountOfItems() > 0) return true;
    return false;
}

void AppDependenciesList::iterateAllDependencyGroupsWithBlock(
    const std::function<void(const std::shared_ptr<AppDependencyGroup>&)>& block) const {
    std::vector<std::shared_ptr<AppDependencyGroup>> groups;
    for (const auto& [name, group] : m_arrGroups) groups.push_back(group);
    // Loops over a snapshot of the groups, as in `setSelectionInRun`.
    for (const auto& group : groups) block(group);
}

void AppDependenciesList::iterateAllDependencyItemsWithBlock(
    const std::function<void(const std::shared_ptr<AppDependencyItem>&)>& block) const {
    iterateAllDependencyGroupsWithBlock(
        [&](const std::shared_ptr<AppDependencyGroup>& group) { group->iterateAllDependencyItemsWithBlock(block); });
}

// The remove list.

bool AppDependenciesList::addToRemoveList(const std::shared_ptr<AppDependencyItem>& item) {
    // Keyed by the raw address, with the shared pointer kept in the value. The size slot stays
    // empty until the size is known.
    auto [it, inserted] = m_arrRemoveList.try_emplace(item.get(), item, std::nullopt);
    if (!inserted) return false;
    // An item that is already sized is counted at once; otherwise
    // `onDependencyItemDidCalculateSizeInGroup` counts it later.
    countRemoveListSizeIfSized(item);
    return true;
}

bool AppDependenciesList::dropFromRemoveList(const AppDependencyItem* item) {
    auto it = m_arrRemoveList.find(item);
    if (it == m_arrRemoveList.end()) return false;
    // Subtracts only what was actually added for this item.
    if (it->second.second) m_nRemoveListSize -= *it->second.second;
    m_arrRemoveList.erase(it);
    // The sum starts again from zero whenever the list empties.
    if (m_arrRemoveList.empty()) m_nRemoveListSize = 0;
    return true;
}

void AppDependenciesList::countRemoveListSizeIfSized(const std::shared_ptr<AppDependencyItem>& item) {
    auto it = m_arrRemoveList.find(item.get());
    // An item is counted once: skipped when absent, already counted or still unsized.
    if (it == m_arrRemoveList.end() || it->second.second || item->isNeedCalculateSize()) return;
    const uint64_t size = item->getSize();
    it->second.second = size;
    m_nRemoveListSize += size;
}

void AppDependenciesList::removeListChanged() {
    AppNotification::CreateItemSelectionChangedNotification();
    if (auto l = listener()) l->onDependencyRemoveListChangedIn(shared_from_this());
}

// Notifications from the groups.

void AppDependenciesList::onDependencyGroupWillChange(const std::shared_ptr<AppDependencyGroup>& group) {
    if (!holdsGroup(group)) return;
    // The pair works as subtract-then-add. Example: a group going from 3 items and 30 MB to 4
    // items and 40 MB takes away 3 and 30, then adds 4 and 40.
    m_nTotalSize -= group->getTotalSize();
    m_nTotalCountOfDependencies -= group->getCountOfItems();
}

void AppDependenciesList::onDependencyGroupDidChanged(const std::shared_ptr<AppDependencyGroup>& group) {
    if (holdsGroup(group)) {
        m_nTotalSize += group->getTotalSize();
        m_nTotalCountOfDependencies += group->getCountOfItems();
        // An empty group is erased after its zero totals have been added. Later callbacks from it
        // then fail `holdsGroup`.
        if (group->getCountOfItems() == 0) m_arrGroups.erase(group->getName());
    }
    if (auto l = listener()) l->onDependenciesListChanged(shared_from_this());
}

void AppDependenciesList::onDependencyItemSelectionDidChangedInGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                                     const std::shared_ptr<AppDependencyGroup>& group) {
    if (holdsGroup(group) && group->isContainsItem(item)) {
        // The item's new selection decides whether it is added or dropped. `changed` is false when
        // the list already matched.
        const bool changed = item->isSelectedForRemove() ? addToRemoveList(item) : dropFromRemoveList(item.get());
        if (m_arrRemoveList.empty()) m_nRemoveListSize = 0;
        if (changed) removeListChanged();
    }
    // View-model listeners are told even when the group is not held.
    notifyViewModelListenersThatSelectionChanged();
}

void AppDependenciesList::onDependencyItemDidCalculateSizeInGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                                  const std::shared_ptr<AppDependencyGroup>&) {
    auto it = m_arrRemoveList.find(item.get());
    // Only items in the remove list affect its size.
    if (it == m_arrRemoveList.end()) return;
    countRemoveListSizeIfSized(item);
    AppNotification::CreateItemSelectionChangedNotification();
}

void AppDependenciesList::onDependencyItemDidAddedToGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                          const std::shared_ptr<AppDependencyGroup>& group) {
    // A new unsized item clears the cached all-calculated flag.
    if (item->isNeedCalculateSize()) m_bIsSizeOfAllDepItemsCalculated = false;
    if (auto l = listener()) l->onDepencyItemAddedToGroup(item, group);
}

void AppDependenciesList::onDependencyItemWillRemovedFromGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                               const std::shared_ptr<AppDependencyGroup>& group) {
    // Drops the item from the remove list before the group lets go of it. No remove-list
    // notification is sent from here.
    if (holdsGroup(group) && group->isContainsItem(item)) dropFromRemoveList(item.get());
}

void AppDependenciesList::onDependencyItemDidRemovedFromGroup(const std::shared_ptr<AppDependencyItem>& item,
                                                              const std::shared_ptr<AppDependencyGroup>& group) {
    if (auto l = listener()) l->onDepencyItemRemovedFromGroup(item, group);
}
