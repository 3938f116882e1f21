/*
 * Holds a list's entries keyed by their domain identifier text, listens to each entry and its
 * dependency container, and counts the newest entries. Changes reach the list's own listener
 * asynchronously on the main queue. Adding by identifier creates a SingleAppItem, attaches it to
 * its preferred group if present, and folds in a remains entry with the same identifier from the
 * leftovers list. A process-wide marker, set under a mutex, runs on every list-changed notice.
 */
#include "catalogue/AppsList.h"

#include <mutex>

#include "catalogue/AppsGroupItem.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/SingleAppItem.h"
#include "foundation/AppNotification.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppsGroupInfo.h"
#include "platform/Dispatch.h"
#include "settings/UserDefaultsSettings.h"

namespace {
// Function-local statics, one mutex and one slot shared by every list.
std::mutex& markerMutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void()>& markerSlot() {
    static std::function<void()> marker;
    return marker;
}
// The marker is copied under the lock and called after it is released, so a marker that calls
// setRemovalSummaryMarker does not block on the non-recursive mutex.
void markRemovalSummaryAsChanged() {
    std::function<void()> marker;
    {
        std::lock_guard lock(markerMutex());
        marker = markerSlot();
    }
    if (marker) marker();
}
}  // namespace

void AppsList::setRemovalSummaryMarker(std::function<void()> markAsChanged) {
    std::lock_guard lock(markerMutex());
    markerSlot() = std::move(markAsChanged);
}

// Only type 2 gives the counter the newest-remains notification name; other types get none.
AppsList::AppsList(Private, int32_t type)
    : newestItemsCounter(std::make_unique<NewestItemsCounter>(
          type == 2 ? std::optional<std::string>(AppNotification::NewestRemainsCountChangedNotificationName())
                    : std::nullopt)) {}

std::shared_ptr<AppsList> AppsList::initWithType(int32_t type) {
    return std::make_shared<AppsList>(Private{}, type);
}

AppsContainerPtr AppsList::getAppWithIdentifier(const DomainIdentifierPtr& identifier) const {
    if (!identifier) return nullptr;
    return dataContainer.objectForKey(identifier->uniqueIdentifier());
}

AppsContainerPtr AppsList::getAppWithBundleID(const std::optional<std::string>& bundleId) const {
    if (!bundleId) return nullptr;
    return getAppWithIdentifier(DomainBundleIdentifier::initWithBundleId(*bundleId));
}

AppsContainerPtr AppsList::generateContainerForIdentifier(const DomainIdentifierPtr& identifier) const {
    return SingleAppItem::initWithIdentifier(identifier);
}

// An existing entry comes back unchanged with no notices; a null identifier gives nullptr.
AppsContainerPtr AppsList::addAppWithIdentifier(const DomainIdentifierPtr& identifier) {
    if (auto existing = getAppWithIdentifier(identifier)) return existing;
    if (!identifier) return nullptr;
    auto entry = generateContainerForIdentifier(identifier);
    addAppItem(entry);
    auto leftovers = AppsListManager::GetInstance().getLeftovers();
    // The remains entry's files go into the new entry, and the remains entry leaves its list. This
    // is skipped when this list is the leftovers list.
    if (leftovers && leftovers.get() != this)
        if (auto remains = leftovers->getAppWithIdentifier(identifier)) combineAppWithParentApp(remains, entry);
    notifyListenerThatAdedAppItem(entry);
    return entry;
}

AppsContainerPtr AppsList::addGroupWithInfo(const std::shared_ptr<AppsGroupInfo>& info) {
    auto group = AppsGroupItem::initWithInfo(info);
    // The group's members were already added to the applications list inside initWithInfo.
    if (group) addAppItem(group);
    return group;
}

void AppsList::addAppItem(const AppsContainerPtr& appItem) {
    if (!appItem) return;
    auto self = shared_from_this();
    // These registrations are undone in onAppItemRemoved only while the entry's list is this list.
    if (auto container = appItem->dependenciesContainer()) container->setListener(self);
    appItem->listeners().add(self);
    // An entry with the same identifier text replaces the one under that key.
    dataContainer.setObjectForKey(appItem, appItem->domainIdentifier()->uniqueIdentifier());
    if (auto groupIdentifier = appItem->preferedGroupIdentifier())
        if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(dataContainer.objectForKey(groupIdentifier->uniqueIdentifier())))
            group->add(appItem);
    // Counts the new entry if it is newest.
    onAppItemDidChange(appItem);
    notifyListenerThatListChanged();
}

void AppsList::combineAppWithParentApp(const AppsContainerPtr& appItem, const AppsContainerPtr& parentApp) {
    if (!appItem || !parentApp || appItem == parentApp) return;
    if (auto source = appItem->dependenciesContainer())
        source->addAllItemsToWithBinaries(parentApp->dependenciesContainer(), false);
    // The remains entry leaves whichever list it reports; one without a list stays where it is.
    if (auto list = appItem->getList()) list->removeFromModelAppItem(appItem);
}

bool AppsList::isContainsAppItem(const AppsContainerPtr& appItem) const {
    // Identity check: another object with the same identifier does not count.
    return appItem && dataContainer.objectForKey(appItem->domainIdentifier()->uniqueIdentifier()) == appItem;
}

void AppsList::removeFromModelAppItem(const AppsContainerPtr& appItem) {
    if (!appItem) return;
    onAppItemRemoved(appItem);
    // Leaving the group happens even when this list did not hold the entry.
    if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(appItem->parent())) group->remove(appItem);
}

void AppsList::onAppItemRemoved(const AppsContainerPtr& appItem) {
    // The newest count is lowered while the entry still counts as contained, so it must come
    // before the key is removed.
    if (!isContainsAppItem(appItem)) return;
    onAppItemWillChange(appItem);
    auto self = shared_from_this();
    // An entry reporting another list keeps its listeners.
    if (appItem->getList() == self) {
        if (auto container = appItem->dependenciesContainer()) container->setListener(nullptr);
        appItem->listeners().remove(self);
    }
    dataContainer.removeObjectForKey(appItem->domainIdentifier()->uniqueIdentifier());
    notifyListenerThatListChanged();
    notifyListenerThatRemovedAppItem(appItem);
}

void AppsList::removeAllAppsFromModel() {
    // Resets the newest count to zero and drops the newest sort, with a single change notice.
    dataContainer.removeAll();
    newestItemsCounter->setActualValue(0);
    m_isNewestDisplaySortSelected = false;
    notifyListenerThatListChanged();
}

std::vector<AppsContainerPtr> AppsList::getAppsWithSort(SORT_TYPE sortType) {
    return dataContainer.getAppsWithSorterSortedBy(m_sorter, sortType);
}

bool AppsList::isHasAppsThatSearchDependencies() {
    // A cached hint: false skips the scan. onAppItemDependenciesChanged sets it, and it clears
    // only when a full scan finds every size calculated.
    if (!m_bIsHasAppsThatCalculatingSize) return false;
    bool found = false;
    iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool& stop) {
        auto container = entry->dependenciesContainer();
        if (container && !container->isSizeCalculated()) {
            found = true;
            stop = true;
        }
    });
    if (!found) m_bIsHasAppsThatCalculatingSize = false;
    return found;
}

SORT_TYPE AppsList::displaySortType() const {
    // Otherwise the sort type comes from shared settings, which setDisplaySortType also writes,
    // newest included.
    if (m_isNewestDisplaySortSelected) return kNewestSortType;
    return UserDefaultsSettings::GetInstance().appsSortType();
}

void AppsList::setDisplaySortType(SORT_TYPE sortType) {
    m_isNewestDisplaySortSelected = sortType == kNewestSortType;
    UserDefaultsSettings::GetInstance().setAppsSortType(sortType);
}

void AppsList::processNewestItems() {
    newestItemsCounter->setCanReset(false);
    // The display switches to newest only when there is at least one newest entry.
    if (countOfNewestItems() > 0) setDisplaySortType(kNewestSortType);
}

void AppsList::processAllItemsAsNew() {
    newestItemsCounter->setCanReset(true);
    newestItemsCounter->setValueForReset(countOfApps());
}

// Events from entries and containers.

void AppsList::onAppItemDependenciesChanged(const AppsContainerPtr& appItem) {
    if (!appItem || !isContainsAppItem(appItem)) return;
    notifyListenerThatListChanged();
    m_bIsHasAppsThatCalculatingSize = true;
}

void AppsList::onAppItemSelectionChanged(const AppsContainerPtr&) {
    if (auto l = listener()) l->onRemoveListChangedForList(shared_from_this());
}

// This pairs with onAppItemDidChange: the count drops before a change and rises after. So an entry
// that stops being newest leaves it one lower, e.g. 3 becomes 2 and stays 2.
void AppsList::onAppItemWillChange(const AppsContainerPtr& appItem) {
    if (isContainsAppItem(appItem) && appItem->isNewest())
        newestItemsCounter->setActualValue(newestItemsCounter->actualValue() - 1);
}

void AppsList::onAppItemDidChange(const AppsContainerPtr& appItem) {
    if (isContainsAppItem(appItem) && appItem->isNewest())
        newestItemsCounter->setActualValue(newestItemsCounter->actualValue() + 1);
}

void AppsList::onAppItemWillChangeParent(const AppsContainerPtr&, const AppsContainerPtr&) {}

void AppsList::onAppItemDidChangeParent(const AppsContainerPtr&, const AppsContainerPtr&) {
    // A parent change clears the whole cache, not only the sort cache.
    dataContainer.clearCache();
    notifyListenerThatListChanged();
}

// Telling the listener.

void AppsList::notifyListenerThatListChanged() {
    // The sort cache is cleared at once so the next getAppsWithSort sorts again. The listener is
    // called later through a weak pointer, so a list destroyed meanwhile is skipped, though the
    // marker still runs.
    dataContainer.clearSortCache();
    std::weak_ptr<AppsList> weakSelf = weak_from_this();
    platform::mainQueue().async([weakSelf] {
        markRemovalSummaryAsChanged();
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto l = self->listener()) l->onAppsListChanged(self);
    });
}

void AppsList::notifyListenerThatAdedAppItem(const AppsContainerPtr& appItem) {
    std::weak_ptr<AppsList> weakSelf = weak_from_this();
    // The entry is captured strongly, so the listener still gets it if the list has dropped it by
    // then.
    platform::mainQueue().async([weakSelf, appItem] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto l = self->listener()) l->onAddedItemToList(appItem, self);
    });
}

void AppsList::notifyListenerThatRemovedAppItem(const AppsContainerPtr& appItem) {
    std::weak_ptr<AppsList> weakSelf = weak_from_this();
    platform::mainQueue().async([weakSelf, appItem] {
        auto self = weakSelf.lock();
        if (!self) return;
        if (auto l = self->listener()) l->onRemovedItemFromList(appItem, self);
    });
}
