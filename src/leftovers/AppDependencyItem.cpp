/*
 * Wraps one found file's record for the lists. It reads size and dates from the record's data and
 * keeps the selection. It tracks the groups that list the file in a map from each entry's
 * container number to a weak holder. Changes in selection, size and removal reach every living
 * holder through snapshot walks, so a holder may register or drop the item while it is being told.
 * Removal goes through the file remover: the usage record is cached before the hand-off, and after
 * a success the holders are told and the record goes to the collector on the main queue. Remains
 * entries are pruned against other entries whenever a holder is added.
 */
#include "leftovers/AppDependencyItem.h"
#include "leftovers/RemovalOwnershipCheck.h"

#include "leftovers/AppDependencyLaunchJobItem.h"
#include "leftovers/AppDependencyLoginItem.h"
#include "platform/Root.h"

#include <algorithm>
#include <vector>

#include "foundation/FileItem.h"
#include "foundation/FileManagerUtils.h"
#include "foundation/PathsGenerator.h"
#include "foundation/StringUtils.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/RemoveAccumulator.h"
#include "platform/Dispatch.h"
#include "removal/RemoveDataCollector.h"
#include "removal/UnifiedFileRemover.h"
#include "settings/UserDefaultsSettings.h"

// A missing record or node leaves the later fields empty, so the path is "" and the size and date
// queries answer 0 or no value.
AppDependencyItem::AppDependencyItem(Private, std::shared_ptr<DepFileItem> depItem) : m_pDepItem(std::move(depItem)) {
    if (!m_pDepItem) return;
    m_pFileItem = m_pDepItem->getFileItem();
    if (!m_pFileItem) return;
    m_pFileItemData = m_pFileItem->getData();
    m_sPath = m_pFileItem->buildFullPath();
}

AppDependencyItem::~AppDependencyItem() = default;

std::shared_ptr<AppDependencyItem> AppDependencyItem::initWithDepItem(std::shared_ptr<DepFileItem> depItem) {
    // The Private tag limits construction to this factory. The listener hookup has to follow
    // make_shared because it uses shared_from_this, which throws inside a constructor.
    auto item = std::make_shared<AppDependencyItem>(Private{}, std::move(depItem));
    item->attachToFileItemData();
    return item;
}

void AppDependencyItem::attachToFileItemData() {
    if (m_pFileItemData) m_pFileItemData->setListener(shared_from_this());
}

uint64_t AppDependencyItem::getSize() const {
    return m_pFileItemData ? m_pFileItemData->getSize() : 0;
}

std::optional<platform::TimePoint> AppDependencyItem::getCreationDate() const {
    return m_pFileItemData ? m_pFileItemData->getCreationDate() : std::nullopt;
}

std::optional<platform::TimePoint> AppDependencyItem::getLastAccessDate() const {
    return m_pFileItemData ? m_pFileItemData->getLastAccessDate() : std::nullopt;
}

bool AppDependencyItem::isSizeCalculating() const {
    return m_pFileItemData && m_pFileItemData->isSizeCalculating();
}

bool AppDependencyItem::isNeedCalculateSize() const {
    return m_pFileItemData && m_pFileItemData->isNeedCalculateSize();
}

std::string AppDependencyItem::getDisplaySize() const {
    // While the size is unknown, getSize would give the not-calculated marker, so 0 is shown
    // instead.
    return convertToStringFromFileSize(isNeedCalculateSize() ? 0 : getSize());
}

std::shared_ptr<AppDependencyItemViewModelListener> AppDependencyItem::viewModelListener() const {
    std::lock_guard lock(m_viewModelMutex);
    return m_viewModelListener;
}

void AppDependencyItem::setViewModelListener(std::shared_ptr<AppDependencyItemViewModelListener> listener) {
    std::lock_guard lock(m_viewModelMutex);
    m_viewModelListener = std::move(listener);
}

// Holders and the entries behind them.

std::optional<int64_t> AppDependencyItem::getAppUIDfromDelegate(const std::shared_ptr<AppDependencyItemDelegate>& delegate) {
    // Walks holder, group, list and container. Any empty link gives no key, and a holder without a
    // key is never registered.
    if (!delegate) return std::nullopt;
    auto group = delegate->getItemDependencyGroup();
    if (!group) return std::nullopt;
    auto list = group->getGroupDependenciesList();
    if (!list) return std::nullopt;
    auto container = list->container();
    if (!container) return std::nullopt;
    return container->getUniqueIdentifier();
}

std::shared_ptr<AppsContainer> AppDependencyItem::appItemOfGroup(const std::shared_ptr<AppDependencyGroup>& group) {
    if (!group) return nullptr;
    auto list = group->getGroupDependenciesList();
    if (!list) return nullptr;
    auto container = list->container();
    return container ? container->getAppItem() : nullptr;
}

void AppDependencyItem::notifyHolders(const std::function<void(AppDependencyItemDelegate&)>& call) {
    // A holder may change the table from inside the call (it drops the item,
    // a new group registers): walk a snapshot, prune gone holders afterwards.
    std::vector<std::pair<int64_t, std::weak_ptr<AppDependencyItemDelegate>>> snapshot(m_arrDelegates.begin(),
                                                                                        m_arrDelegates.end());
    std::vector<int64_t> goneKeys;
    for (const auto& [key, weak] : snapshot) {
        if (auto holder = weak.lock()) call(*holder);
        else goneKeys.push_back(key);
    }
    for (int64_t key : goneKeys) {
        auto it = m_arrDelegates.find(key);
        // Only keys that are still expired are erased, because a call may have registered a new
        // holder under the same key.
        if (it != m_arrDelegates.end() && it->second.expired()) m_arrDelegates.erase(it);
    }
}

void AppDependencyItem::addDelegate(const std::shared_ptr<AppDependencyItemDelegate>& delegate) {
    // A holder whose chain yields no key is skipped, but the remains check still runs.
    if (auto key = getAppUIDfromDelegate(delegate)) m_arrDelegates[*key] = delegate;
    checkIsNeedRemoveLeftOversDelegates();
}

void AppDependencyItem::removeDelegate(const std::shared_ptr<AppDependencyItemDelegate>& delegate) {
    auto key = getAppUIDfromDelegate(delegate);
    if (!key) return;
    std::weak_ptr<AppDependencyItem> weakSelf = weak_from_this();
    std::weak_ptr<AppDependencyItemDelegate> weakDelegate = delegate;
    int64_t k = *key;
    // Deferred: groups unregister from inside a notification whose walk must
    // finish over the unchanged table. By the time it runs, the group may hold
    // the item again (removed and re-added in one turn), or another group of
    // the same entry may have taken its place; neither loses its registration.
    platform::mainQueue().async([weakSelf, weakDelegate, k] {
        auto self = weakSelf.lock();
        if (!self) return;
        auto it = self->m_arrDelegates.find(k);
        if (it == self->m_arrDelegates.end()) return;
        auto registered = it->second.lock();
        auto removed = weakDelegate.lock();
        // A different living holder now owns this entry's key, so that holder stays.
        if (registered && registered != removed) return;
        if (registered) {
            auto group = registered->getItemDependencyGroup();
            // The same holder lists the item again (removed and re-added), so its registration
            // stays.
            if (group && group->isContainsItem(self)) return;
        }
        // Reached when the registered holder has expired or no longer contains the item.
        self->m_arrDelegates.erase(it);
    });
}

void AppDependencyItem::addAppItemsToSet(std::set<std::shared_ptr<AppsContainer>>& set) const {
    enumerateGroups([&](const std::shared_ptr<AppDependencyGroup>& group) {
        if (auto appItem = appItemOfGroup(group)) set.insert(appItem);
    });
}

void AppDependencyItem::addAppDepGroupsToSet(std::set<std::shared_ptr<AppDependencyGroup>>& set) const {
    enumerateGroups([&](const std::shared_ptr<AppDependencyGroup>& group) { set.insert(group); });
}

void AppDependencyItem::enumerateGroups(const std::function<void(const std::shared_ptr<AppDependencyGroup>&)>& block) const {
    // Groups are collected first so the block may add or drop holders without invalidating the map
    // walk.
    std::vector<std::shared_ptr<AppDependencyGroup>> groups;
    for (const auto& [key, weak] : m_arrDelegates)
        if (auto holder = weak.lock())
            if (auto group = holder->getItemDependencyGroup()) groups.push_back(std::move(group));
    for (const auto& group : groups) block(group);
}

// Example: holders for entries A and B. A becomes first; B differs, so the answer is true. With
// onlyUnselected and the item selected, the walk skips every difference and ends false.
bool AppDependencyItem::isSharedAndShouldBeUnselected(bool onlyUnselected) const {
    std::shared_ptr<AppsContainer> first;
    for (const auto& [key, weak] : m_arrDelegates) {
        auto holder = weak.lock();
        if (!holder) continue;
        auto appItem = appItemOfGroup(holder->getItemDependencyGroup());
        if (!appItem || appItem->isGroupContainer()) continue;
        if (!first) {
            first = appItem;
            continue;
        }
        if (appItem != first) {
            if (!onlyUnselected) return true;
            if (!m_bIsSelected) return true;
        }
    }
    return false;
}

void AppDependencyItem::checkIsNeedRemoveLeftOversDelegates() {
    int64_t countOfEntries = 0;
    std::vector<std::shared_ptr<AppDependencyGroup>> remainsGroups;
    enumerateGroups([&](const std::shared_ptr<AppDependencyGroup>& group) {
        auto appItem = appItemOfGroup(group);
        if (!appItem) return;
        ++countOfEntries;
        if (appItem->isLeftover()) remainsGroups.push_back(group);
    });
    // Example: three entries list the path and one of them is a remains entry, so that group drops
    // the path. When all three are remains entries, or none is, nothing changes.
    if (remainsGroups.empty() || int64_t(remainsGroups.size()) == countOfEntries) return;
    const std::string path = getPath();
    for (const auto& group : remainsGroups) group->removeDependencyItemWithPath(path);
}

void AppDependencyItem::removeLeftoverDuplicates() {
    struct AppWithGroup {
        std::shared_ptr<AppsContainer> app;
        std::string groupName;
    };
    std::vector<AppWithGroup> pairs;
    enumerateGroups([&](const std::shared_ptr<AppDependencyGroup>& group) {
        auto appItem = appItemOfGroup(group);
        if (appItem && appItem->isLeftover()) pairs.push_back({appItem, group->getName()});
    });
    // With fewer than two remains entries there is no duplicate.
    if (pairs.size() < 2) return;
    // The stable sort keeps discovery order among equal identifiers. Example: identifiers "b" then
    // "a" sort to "a", "b", so "b"'s group loses the item and "a" keeps it.
    std::stable_sort(pairs.begin(), pairs.end(), [](const AppWithGroup& a, const AppWithGroup& b) {
        return a.app->domainIdentifier()->uniqueIdentifier() < b.app->domainIdentifier()->uniqueIdentifier();
    });
    auto self = shared_from_this();
    for (size_t i = 1; i < pairs.size(); ++i) {
        // Removal goes through the entry's list by group name, not through the group collected
        // above.
        auto container = pairs[i].app->dependenciesContainer();
        if (!container) continue;
        if (auto list = container->dependenciesList()) list->removeItemFromGroupWithName(self, pairs[i].groupName);
    }
}

// Selection, size and removal.

void AppDependencyItem::setSelection(bool selected) {
    if (selected == m_bIsSelected) return;
    m_bIsSelected = selected;
    // An answer to the shared-files question holds for this tick only.
    if (!selected) RemovalOwnershipCheck::forgetConfirmedPath(m_sPath);
    auto self = shared_from_this();
    // Holders hear first, then the row model. The row listener is read through its locked
    // accessor.
    notifyHolders([&](AppDependencyItemDelegate& holder) { holder.onDependencyItemSelectionChanged(self); });
    if (auto listener = viewModelListener()) listener->onDependecyItemSelectionDidChange(self);
}

void AppDependencyItem::onFileItemSizeCalculated() {
    auto self = shared_from_this();
    // Called by the data record once a size is known, and passed to holders through the snapshot
    // walk.
    notifyHolders([&](AppDependencyItemDelegate& holder) { holder.onDependencyItemDidCalculateSize(self); });
}

void AppDependencyItem::notifyListenerThatItemRemoved() {
    auto self = shared_from_this();
    notifyHolders([&](AppDependencyItemDelegate& holder) { holder.onDependencyItemWasRemoved(self); });
}

void AppDependencyItem::removeFromModel() {
    auto self = shared_from_this();
    // The groups are snapshotted first, so removals that unregister holders do not disturb the
    // walk.
    enumerateGroups([&](const std::shared_ptr<AppDependencyGroup>& group) { group->removeDependencyItem(self); });
}

bool AppDependencyItem::checkIsRemovedByUser() const {
    // An empty path counts as removed. So does a path that is gone, and because links are not
    // followed, a dangling link still counts as existing.
    if (m_sPath.empty()) return true;
    if (!fileExistsWithoutTraversingSymbolicLinkAtPath(m_sPath)) return true;
    // With permanent removal an existing path means the file was not removed. Otherwise the path
    // counts as removed only when it lies in the Trash.
    if (UserDefaultsSettings::GetInstance().removeFilesPermanently()) return false;
    return PathsGenerator::GetInstance().pathInTrash(m_sPath);
}

std::string AppDependencyItem::getName() const { return platform::Workspace::displayNameAtPath(getPath()); }

platform::WorkspaceIcon AppDependencyItem::getIcon() const {
    return platform::Workspace::sharedWorkspace().iconForFile(getPath());
}

std::optional<RemovedItemDataCollected> AppDependencyItem::generateCachedRemoveData() const {
    // Only bundle records produce usage data; any other record gives none.
    auto bundle = std::dynamic_pointer_cast<BundleDepFileItem>(m_pDepItem);
    if (!bundle) return std::nullopt;
    return bundle->generateRemoveDataForSending();
}

void AppDependencyItem::removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    {
        // Built before the hand-off and under the mutex, because completion reads it on another
        // queue.
        std::lock_guard lock(m_cachedRemoveDataMutex);
        _cachedRemoveData = generateCachedRemoveData();
    }
    UnifiedFileRemover::GetInstance().removeItemWithListener(
        std::static_pointer_cast<UnifiedRemoveFileItem>(shared_from_this()), listener);
}

void AppDependencyItem::onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>&) {
    // A failed removal leaves the holders and the usage report untouched.
    if (!success) return;
    auto self = shared_from_this();
    // The captured pointer keeps the item alive until the main queue runs the block. Holders drop
    // the item before the usage record is sent.
    platform::mainQueue().async([self] {
        self->notifyListenerThatItemRemoved();
        std::optional<RemovedItemDataCollected> data;
        {
            std::lock_guard lock(self->m_cachedRemoveDataMutex);
            data = self->_cachedRemoveData;
        }
        if (data) RemoveDataCollector::shared().addData(std::move(*data));
    });
}

std::optional<DELogSourceItem::Info> AppDependencyItem::removedFilesLogInfo() const {
    if (m_sPath.empty()) return std::nullopt;
    // Holders are walked in key order, so the listing entry with the lowest container number that
    // has a domain decides.
    for (const auto& [key, weakHolder] : m_arrDelegates) {
        auto holder = weakHolder.lock();
        if (!holder) continue;
        auto appItem = appItemOfGroup(holder->getItemDependencyGroup());
        if (!appItem || !appItem->domainIdentifier()) continue;
        return Info{appItem->domainIdentifier()->uniqueIdentifier(), m_sPath};
    }
    return std::nullopt;
}

std::vector<std::string> AppDependencyItem::applicationsWhoseRemovalItFollows() const {
    // Example: "/Library/LaunchAgents/x.plist" gives the folder "LaunchAgents", so the item counts
    // as a launch job even when its type is 0.
    const std::string folder = platform::lastPathComponent(platform::deletingLastPathComponent(m_sPath));
    const bool launchJob = !m_sPath.empty() && (folder == "LaunchAgents" || folder == "LaunchDaemons");
    // Plain files outside those folders follow no application.
    if (getType() != 1 && getType() != 2 && !launchJob) return {};
    std::vector<std::string> applications;
    // Each special kind first adds its own application path, then every listing entry adds its
    // interactive URL when it has one.
    if (auto dock = dynamic_cast<const UnifiedRemoveDocIconItem*>(this))
        applications.push_back(dock->getUnifiedRemoveDocIconItemAppPath());
    if (auto login = dynamic_cast<const AppDependencyLoginItem*>(this)) applications.push_back(login->appPath());
    if (auto job = dynamic_cast<const AppDependencyLaunchJobItem*>(this)) applications.push_back(job->appPath());
    enumerateGroups([&](const std::shared_ptr<AppDependencyGroup>& group) {
        auto app = appItemOfGroup(group);
        if (auto bundle = app ? app->getInteractiveURL() : std::nullopt) applications.push_back(*bundle);
    });
    return applications;
}

void AppDependencyItem::onUnifiedRemoverPrepareForRemove(const std::shared_ptr<RemoveAccumulator>& accumulator) {
    if (!accumulator) return;
    // Only bundle records are added to the run's close check; every item goes to the locked-file
    // collector.
    if (auto bundle = m_pDepItem ? BundleDepFileItem::ConvertFromDepFileItem(m_pDepItem) : nullptr)
        accumulator->preremoveAlertManager()->addApplicationToRemove(bundle);
    accumulator->lockedFilesManager()->addAppDependencyItem(shared_from_this());
}
