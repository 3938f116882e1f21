#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class DELogItem;
class Log;

// One application's part of a removal pass, keyed by the unique identifier
// of its domain; one item per path, in the order first cached.
class DELogGroup {
public:
    explicit DELogGroup(std::string identifier) : m_identifier(std::move(identifier)) {}

    const std::string& identifier() const { return m_identifier; }
    // A later item with the same path replaces the earlier one.
    void cacheItem(const std::shared_ptr<DELogItem>& item);
    std::vector<std::shared_ptr<DELogItem>> items() const;
    std::shared_ptr<DELogItem> itemWithPath(const std::string& path) const;

    // With finishedOnly, only the items the pass has finished with count.
    bool hasRemovedItems(bool finishedOnly = false);
    // Adds a "removed" or "moved to trash" entry for each item that changed
    // (with finishedOnly, of those the pass has finished with).
    void writeToLog(Log& log, bool finishedOnly = false);
    void clearCache();

private:
    std::string m_identifier;
    std::vector<std::shared_ptr<DELogItem>> m_items;
    std::map<std::string, size_t> m_indexByPath;
};
