/*
 * Keeps one item per path in a cache guarded by a single mutex, so callers asking for the same
 * record's path share one item. Creation looks up the path under the lock and builds and stores a
 * new item only on a miss. Prefix queries use the map's sorted key order to gather a folder's item
 * and everything below it.
 */
#include "leftovers/AppDependencyItemGenerator.h"

#include "leftovers/AppDependencyItem.h"
#include "leftovers/DepFileItem.h"

AppDependencyItemGenerator& AppDependencyItemGenerator::GetInstance() {
    static auto* instance = new AppDependencyItemGenerator;  // lives for the process: background queues use it until the end
    return *instance;
}

void AppDependencyItemGenerator::clearCache() {
    decltype(m_pCache) old;
    {
        std::lock_guard lock(m_pSynchronizeVar);
        // The swap empties the cache in constant time while the lock is held.
        old.swap(m_pCache);
    }
    // The old items are released outside the lock.
}

std::shared_ptr<AppDependencyItem> AppDependencyItemGenerator::getCachedItemByPath(std::string_view path) const {
    std::lock_guard lock(m_pSynchronizeVar);
    auto it = m_pCache.find(path);
    return it == m_pCache.end() ? nullptr : it->second;
}

std::shared_ptr<AppDependencyItem> AppDependencyItemGenerator::getCachedItemByDepItem(
    const std::shared_ptr<DepFileItem>& depItem) const {
    if (!depItem) return nullptr;
    return getCachedItemByPath(depItem->getPath());
}

void AppDependencyItemGenerator::cacheItem(const std::shared_ptr<AppDependencyItem>& item) {
    if (!item) return;
    std::string key = item->getPath();
    // Items with an empty path are never stored.
    if (key.empty()) return;
    std::lock_guard lock(m_pSynchronizeVar);
    m_pCache[std::move(key)] = item;
}

std::shared_ptr<AppDependencyItem> AppDependencyItemGenerator::createWithDepItem(const std::shared_ptr<DepFileItem>& depItem) {
    if (!depItem) return nullptr;
    std::lock_guard lock(m_pSynchronizeVar);
    if (auto existing = getCachedItemByPath(depItem->getPath())) return existing;
    auto item = AppDependencyItem::initWithDepItem(depItem);
    cacheItem(item);
    return item;
}

std::vector<std::shared_ptr<AppDependencyItem>> AppDependencyItemGenerator::cachedItemsWithPathPrefix(
    std::string_view path) const {
    std::vector<std::shared_ptr<AppDependencyItem>> items;
    if (path.empty()) return items;
    std::lock_guard lock(m_pSynchronizeVar);
    if (auto exact = getCachedItemByPath(path)) items.push_back(exact);
    // Appending "/" keeps siblings out: for "/a/b" the prefix "/a/b/" matches "/a/b/c" but not
    // "/a/bc". The root is already its own prefix.
    std::string prefix = path == "/" ? std::string("/") : std::string(path) + "/";
    // Keys sharing a prefix sit together in the sorted map, so the walk starts at lower_bound and
    // stops at the first key that does not match.
    for (auto it = m_pCache.lower_bound(prefix); it != m_pCache.end() && it->first.starts_with(prefix); ++it)
        items.push_back(it->second);
    return items;
}
