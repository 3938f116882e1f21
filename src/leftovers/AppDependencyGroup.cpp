/*
 * Implements a group of found items. Items enter through addDependencyItem, which makes the group
 * the item's delegate, and leave through removeDependencyItem, which drops that link. An item's
 * size and its file and folder counts are added once, by countItemIfSized, when the size becomes
 * known; removal subtracts exactly what was recorded. Selection changes come back from the item as
 * delegate callbacks, keep m_arrRemoveList in step and go on to the owning list and the view.
 * Total changes are wrapped in will/did pairs to the owner.
 */
#include "leftovers/AppDependencyGroup.h"

#include <algorithm>

#include "foundation/AppNotification.h"
#include "foundation/FileItemData.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "strings/AppModelLocalizable.h"

namespace {
// Which groups an application needs to run, by type 0 to 17.
constexpr bool kNeededForExecution[kAppDependencyGroupTypesCount] = {
    true, true, true, true, true,                                 // 0-4
    false, false, false, false, false, false, false, false, false,  // 5-13
    true, true, true, true,                                       // 14-17
};

// The bounds check comes first, so -1 or any type at or above the count gives false instead of
// indexing past the table.
bool isNeededForExecution(APP_DEPENDENCY_GROUP_TYPE type) {
    return type >= 0 && type < kAppDependencyGroupTypesCount && kNeededForExecution[type];
}
}  // namespace

bool AppDependencyGroup::IsGroupNeedForExecution(std::string_view name) {
    return isNeededForExecution(GetGroupTypeByName(name));
}

std::shared_ptr<AppDependencyGroup> AppDependencyGroup::initWithName(std::string name) {
    return std::make_shared<AppDependencyGroup>(Private{}, std::move(name));
}

// The listener is held weakly, so the group does not keep its owning list alive.
std::shared_ptr<AppDependencyGroup> AppDependencyGroup::CreateGroupWithName(
    std::string name, const std::shared_ptr<AppDependencyGroupListener>& listener) {
    auto group = initWithName(std::move(name));
    group->setListener(listener);
    return group;
}

std::string AppDependencyGroup::localizedNameWithName(std::string_view name) {
    return AppModelLocalizable::localizedDependenciesGroupNameForType(GetGroupTypeByName(name));
}

// Compares names across every group the item reports, not only groups of one list; a null item
// gives false.
bool AppDependencyGroup::IsAppDepItemInGroupWithType(const std::shared_ptr<AppDependencyItem>& item,
                                                     APP_DEPENDENCY_GROUP_TYPE type) {
    if (!item) return false;
    const std::string& name = GetGroupNameByType(type);
    bool found = false;
    item->enumerateGroups([&](const std::shared_ptr<AppDependencyGroup>& group) {
        if (group->getName() == name) found = true;
    });
    return found;
}

// Members initialize in declaration order, and _type comes before m_sGroupName, so it reads name
// before name is moved from.
AppDependencyGroup::AppDependencyGroup(Private, std::string name)
    : _type(GetGroupTypeByName(name)), m_sGroupName(std::move(name)) {
    // Types 0, 1 and 2 hold application bundles (-1 taken unsigned is not below 3).
    _containsAppInfos = uint32_t(_type) < 3;
}

std::string AppDependencyGroup::localizedName() const {
    return AppModelLocalizable::localizedDependenciesGroupNameForType(_type);
}

// Reaches the list through the owner rather than storing it; null once the owner is gone.
std::shared_ptr<AppDependenciesList> AppDependencyGroup::getGroupDependenciesList() const {
    auto owner = listener();
    return owner ? owner->getGroupDependenciesList() : nullptr;
}

// Skips items still waiting for a size and items already recorded, so a repeated size callback
// adds nothing. For example, an item of 4096 bytes with 3 files adds 4096 and 3 now, and removal
// later takes away exactly those, even if its size changed meanwhile.
void AppDependencyGroup::countItemIfSized(const std::shared_ptr<AppDependencyItem>& item) {
    if (item->isNeedCalculateSize() || m_counted.count(item.get())) return;
    Counted counted;
    counted.size = int64_t(item->getSize());
    if (const auto& data = item->getFileItemData()) {
        counted.files = data->countOfFiles();
        counted.folders = data->countOfFolders();
    }
    m_nTotalSize += counted.size;
    countOfFiles += counted.files;
    countOfFolders += counted.folders;
    m_counted.emplace(item.get(), counted);
}

bool AppDependencyGroup::addDependencyItem(const std::shared_ptr<AppDependencyItem>& item) {
    if (!item) return false;
    const std::string path = item->getPath();
    // Rejects both the same object and a different object with an equal path.
    if (searchDependencyItemByItemAndPath(item, &path)) return false;

    auto self = shared_from_this();
    // Cleared because the new item may still need a size; isAllDependenciesCalculated rescans and
    // sets it again.
    m_bIsSizeOfAllDepItemsCalculated = false;
    if (auto owner = listener()) owner->onDependencyGroupWillChange(self);

    // The group becomes the delegate before the selection reset, so a change that the reset
    // reports reaches the owner; the item is not yet in m_arrItems, so the remove list stays
    // untouched.
    item->addDelegate(self);
    item->setSelection(false);

    m_arrItems.push_back(item);
    // Counts now only if the size is already known; otherwise onDependencyItemDidCalculateSize
    // counts it later.
    countItemIfSized(item);

    if (auto owner = listener()) {
        owner->onDependencyItemDidAddedToGroup(item, self);
        owner->onDependencyGroupDidChanged(self);
    }
    // The registration above could not take the item out of this group when
    // this is a remains group and an installed application already lists the
    // file (the item was not in the array yet); now it can.
    item->checkIsNeedRemoveLeftOversDelegates();
    return true;
}

std::shared_ptr<AppDependencyItem> AppDependencyGroup::searchDependencyItemByItemAndPath(
    const std::shared_ptr<AppDependencyItem>& item, const std::string* path) const {
    // Returns the first match by either rule; a null item or null path turns that rule off.
    for (const auto& candidate : m_arrItems) {
        if (item && candidate == item) return candidate;
        if (path && candidate->getPath() == *path) return candidate;
    }
    return nullptr;
}

bool AppDependencyGroup::isContainsItem(const std::shared_ptr<AppDependencyItem>& item) const {
    return item && std::find(m_arrItems.begin(), m_arrItems.end(), item) != m_arrItems.end();
}

bool AppDependencyGroup::isContainsAndCheckContent(const std::shared_ptr<AppDependencyItem>& item,
                                                   bool checkContent) const {
    if (!item) return false;
    if (!checkContent) return isContainsItem(item);
    const std::string path = item->getPath();
    return searchDependencyItemByItemAndPath(item, &path) != nullptr;
}

std::shared_ptr<AppDependencyItem> AppDependencyGroup::getItemWithPath(const std::string& path) const {
    return searchDependencyItemByItemAndPath(nullptr, &path);
}

std::shared_ptr<AppDependencyItem> AppDependencyGroup::getItemWithIndex(int64_t index) const {
    // Out-of-range indexes, negative ones included, give null.
    if (index < 0 || index >= int64_t(m_arrItems.size())) return nullptr;
    return m_arrItems[size_t(index)];
}

void AppDependencyGroup::removeDependencyItem(const std::shared_ptr<AppDependencyItem>& item) {
    // Only held items are removed, so a repeated call does nothing and sends no notifications.
    if (!isContainsItem(item)) return;
    auto self = shared_from_this();
    auto owner = listener();
    // The owner hears of the removal before any state changes.
    if (owner) {
        owner->onDependencyItemWillRemovedFromGroup(item, self);
        owner->onDependencyGroupWillChange(self);
    }

    // wasSelected is read before the erase, because the erase is what clears it.
    const bool wasSelected = m_arrRemoveList.erase(item.get()) > 0;
    m_arrItems.erase(std::find(m_arrItems.begin(), m_arrItems.end(), item));
    // An item never counted reduces nothing.
    if (auto counted = m_counted.find(item.get()); counted != m_counted.end()) {
        m_nTotalSize -= counted->second.size;
        countOfFiles -= counted->second.files;
        countOfFolders -= counted->second.folders;
        m_counted.erase(counted);
    }

    // Once unlinked, the item stops sending size and selection callbacks to this group.
    item->removeDelegate(self);

    // Fires if the item was in this group's remove list or still reports itself selected.
    if (wasSelected || item->isSelectedForRemove()) AppNotification::CreateItemSelectionChangedNotification();
    if (owner) {
        owner->onDependencyItemDidRemovedFromGroup(item, self);
        owner->onDependencyGroupDidChanged(self);
    }
}

void AppDependencyGroup::removeDependencyItemWithPath(const std::string& path) {
    if (auto item = getItemWithPath(path)) removeDependencyItem(item);
}

void AppDependencyGroup::iterateAllDependencyItemsWithBlock(
    const std::function<void(const std::shared_ptr<AppDependencyItem>&)>& block) const {
    // Iterates a copy, so the block may add or remove items.
    for (const auto& item : buildCopyOfItemsArray()) block(item);
}

bool AppDependencyGroup::isCanChangeSelection() const {
    // Without a list, selection cannot change.
    auto list = getGroupDependenciesList();
    return list && list->isCanChangeSelection();
}

void AppDependencyGroup::setSelection(bool selected) {
    SelectionRun run;
    if (auto list = getGroupDependenciesList())
        if (auto owner = list->container()) run.add(owner->getAppItem());
    setSelectionInRun(selected, run, SharedFilesConfirmation::NotGiven);
}

void AppDependencyGroup::setSelectionInRun(bool selected, const SelectionRun& run,
                                           SharedFilesConfirmation confirmation) {
    // Deselecting applies to every item; selecting asks the gate item by item, so shared files may
    // stay unselected. The loop runs over a copy because each setSelection can call back into this
    // group.
    if (!isCanChangeSelection() || m_arrItems.empty()) return;
    for (const auto& item : buildCopyOfItemsArray())
        if (!selected || SharedFilesGate::maySelectNotingConfirmation(*item, run, confirmation)) item->setSelection(selected);
}

bool AppDependencyGroup::hasSharedItemsExcludingSelected(bool excludingSelected) const {
    return std::any_of(m_arrItems.begin(), m_arrItems.end(),
                       [&](const auto& item) { return item->isSharedAndShouldBeUnselected(excludingSelected); });
}

bool AppDependencyGroup::hasUnselectedItem() const {
    return std::any_of(m_arrItems.begin(), m_arrItems.end(), [](const auto& item) { return !item->isSelectedForRemove(); });
}

// Compares counts: 2 of 5 selected is partly and 5 of 5 is all. The remove list holds only held
// items, so it never outgrows m_arrItems.
REMOVE_STATE AppDependencyGroup::getRemoveState() const {
    if (m_arrRemoveList.empty()) return REMOVE_STATE_NOTHING_SELECTED;
    if (m_arrRemoveList.size() < m_arrItems.size()) return REMOVE_STATE_PARTLY_SELECTED;
    return REMOVE_STATE_ALL_SELECTED;
}

// Caches true once a full scan finds no pending size; adding an item clears the cache.
bool AppDependencyGroup::isAllDependenciesCalculated() {
    if (m_bIsSizeOfAllDepItemsCalculated) return true;
    for (const auto& item : m_arrItems)
        if (item->isNeedCalculateSize()) return false;
    m_bIsSizeOfAllDepItemsCalculated = true;
    return true;
}

// Appends, so a caller can gather several groups into one array.
void AppDependencyGroup::collectAllRemovedItems(std::vector<std::shared_ptr<AppDependencyItem>>& array) const {
    for (const auto& item : m_arrItems)
        if (item->checkIsRemovedByUser()) array.push_back(item);
}

void AppDependencyGroup::onDependencyItemDidCalculateSize(const std::shared_ptr<AppDependencyItem>& item) {
    // Ignores items that are not held or are already counted, so no will/did pair is sent for a
    // size that changes nothing.
    if (!isContainsItem(item) || m_counted.count(item.get())) return;
    auto self = shared_from_this();
    if (auto owner = listener()) owner->onDependencyGroupWillChange(self);
    countItemIfSized(item);
    if (auto owner = listener()) {
        owner->onDependencyGroupDidChanged(self);
        // The group change is reported before the per-item size event.
        owner->onDependencyItemDidCalculateSizeInGroup(item, self);
    }
}

void AppDependencyGroup::onDependencyItemSelectionChanged(const std::shared_ptr<AppDependencyItem>& item) {
    // Only held items enter or leave the remove list, but the owner and the view hear of every
    // change.
    if (isContainsItem(item)) {
        if (item->isSelectedForRemove()) m_arrRemoveList.emplace(item.get(), item);
        else m_arrRemoveList.erase(item.get());
    }
    auto self = shared_from_this();
    if (auto owner = listener()) owner->onDependencyItemSelectionDidChangedInGroup(item, self);
    if (auto viewModel = viewModelListener()) viewModel->onGroupSelectionDidChange(self);
}

void AppDependencyGroup::onDependencyItemWasRemoved(const std::shared_ptr<AppDependencyItem>& item) {
    // An item reporting itself removed leaves the group through the full notification sequence.
    removeDependencyItem(item);
}
