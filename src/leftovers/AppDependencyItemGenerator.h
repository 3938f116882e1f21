#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class AppDependencyItem;
class DepFileItem;

// The program-wide registry of found items by path: every item is made or
// found here, so two entries that list one file hold one object. Look-up and
// insertion of a path happen under one lock, so two threads asking for the
// same path at once get the same item.
class AppDependencyItemGenerator {
public:
    static AppDependencyItemGenerator& GetInstance();

    void clearCache();
    std::shared_ptr<AppDependencyItem> getCachedItemByPath(std::string_view path) const;
    std::shared_ptr<AppDependencyItem> getCachedItemByDepItem(const std::shared_ptr<DepFileItem>& depItem) const;
    // Stores the item under its path, replacing an earlier one; an item
    // without a path is ignored.
    void cacheItem(const std::shared_ptr<AppDependencyItem>& item);
    // The registered item of the record's path, made and registered when missing.
    std::shared_ptr<AppDependencyItem> createWithDepItem(const std::shared_ptr<DepFileItem>& depItem);
    // The item at exactly the path first, then every item below it (whole
    // path components only: /x/App matches /x/App/file, not /x/Application).
    std::vector<std::shared_ptr<AppDependencyItem>> cachedItemsWithPathPrefix(std::string_view path) const;

private:
    AppDependencyItemGenerator() = default;

    mutable std::recursive_mutex m_pSynchronizeVar;
    std::map<std::string, std::shared_ptr<AppDependencyItem>, std::less<>> m_pCache;
};
