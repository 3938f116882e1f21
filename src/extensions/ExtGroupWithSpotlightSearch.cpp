/*
 * Keeps one item per path for each refresh of a search-driven group. A refresh counter, guarded by
 * a mutex, tags every scanner and every creation. Items are built outside the lock, recorded by
 * path, and added to the group on the main queue only while their refresh is still current.
 * Clearing the content bumps the counter first, so late results from older scanners are dropped.
 */
#include "extensions/ExtGroupWithSpotlightSearch.h"

#include "extensions/ExtGroups.h"
#include "extensions/ExtScannerBySpotlight.h"
#include "platform/Dispatch.h"
#include "settings/ExtSkipList.h"

void ExtGroupWithSpotlightSearch::clearContent() {
    {
        std::lock_guard lock(m_createdMutex);
        // Bumped before the base clear, so the scanner built there gets the new token and every
        // older token is refused from here on.
        ++m_refresh;
        m_createdItemsByPaths.clear();
    }
    GenericExtGroup::clearContent();  // builds the scanner of the new refresh
}

uint64_t ExtGroupWithSpotlightSearch::currentRefresh() const {
    std::lock_guard lock(m_createdMutex);
    return m_refresh;
}

std::shared_ptr<ExtScanner> ExtGroupWithSpotlightSearch::buildScanner() {
    return std::make_shared<ExtScannerBySpotlight>(
        std::static_pointer_cast<ExtGroupWithSpotlightSearch>(shared_from_this()), currentRefresh());
}

std::shared_ptr<GenericExtItem> ExtGroupWithSpotlightSearch::findCreatedItemByPath(const std::string& path) const {
    std::lock_guard lock(m_createdMutex);
    auto it = m_createdItemsByPaths.find(path);
    return it == m_createdItemsByPaths.end() ? nullptr : it->second;
}

std::shared_ptr<GenericExtItem> ExtGroupWithSpotlightSearch::addItemWithContentPath(const std::optional<std::string>& path) {
    return addItemWithContentPathForRefresh(path, currentRefresh());
}

std::shared_ptr<GenericExtItem> ExtGroupWithSpotlightSearch::addItemWithContentPathForRefresh(
    const std::optional<std::string>& path, uint64_t refresh) {
    if (!path) return nullptr;
    {
        std::lock_guard lock(m_createdMutex);
        // Checked both before and after the build, since clearContent can run while the item is
        // being built.
        if (refresh != m_refresh) return nullptr;
        if (auto it = m_createdItemsByPaths.find(*path); it != m_createdItemsByPaths.end()) return it->second;
    }
    // Built outside the lock: reading the file may take a while.
    auto item = buildItemWithContentPath(*path);
    if (!item) return nullptr;
    // Items found by the search are never offered for switching off.
    item->setCanBeDisabled(false);
    {
        std::lock_guard lock(m_createdMutex);
        if (refresh != m_refresh) return nullptr;
        // Another thread may have made it meanwhile: the first one stays.
        auto [it, inserted] = m_createdItemsByPaths.emplace(*path, item);
        if (!inserted) return it->second;
    }
    std::weak_ptr<ExtGroupWithSpotlightSearch> weak =
        std::static_pointer_cast<ExtGroupWithSpotlightSearch>(shared_from_this());
    // Only a weak pointer crosses to the main queue, so a released group adds nothing; a refresh
    // that began in between also drops the item.
    platform::mainQueue().async([weak, item, refresh] {
        auto self = weak.lock();
        if (!self || self->currentRefresh() != refresh) return;
        self->addItem(item);
    });
    return item;
}

bool ExtGroupWithSpotlightSearch::addToSkipListItemWithPath(const std::string& path) {
    // Only a file the fast scan would accept becomes an item. The answer is also NO without an
    // owner set, a skip list or an item; otherwise it is the skip list's own result.
    if (!isCanBuildItemWithFileNameDuringFastScan(path)) return false;
    auto item = addItemWithContentPath(path);
    auto owner = groups();
    auto skip = owner ? owner->skipList() : nullptr;
    if (!item || !skip) return false;
    return skip->addExtItem(item).ok();
}
