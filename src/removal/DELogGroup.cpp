/*
 * Keeps one group's items in the order they were first cached, with a map from path to position,
 * so that caching a path again swaps the item in its old slot instead of adding another.
 * hasRemovedItems and writeToLog walk these items, asking each for its footprint, and writeToLog
 * turns each changed item into a removed or moved-to-trash entry under the group's identifier.
 */
#include "removal/DELogGroup.h"

#include "foundation/Log.h"
#include "foundation/LogConfigurator.h"
#include "removal/DELogItem.h"

void DELogGroup::cacheItem(const std::shared_ptr<DELogItem>& item) {
    if (!item) return;
    // emplace leaves an existing index untouched. So for a path already cached, `it->second`
    // points at the old slot, and the new item overwrites it there.
    auto [it, inserted] = m_indexByPath.emplace(item->sourcePath(), m_items.size());
    if (inserted) m_items.push_back(item);
    else m_items[it->second] = item;
}

std::vector<std::shared_ptr<DELogItem>> DELogGroup::items() const { return m_items; }

std::shared_ptr<DELogItem> DELogGroup::itemWithPath(const std::string& path) const {
    auto it = m_indexByPath.find(path);
    return it == m_indexByPath.end() ? nullptr : m_items[it->second];
}

// Does not stop at the first match, so every counted item takes its footprint here.
bool DELogGroup::hasRemovedItems(bool finishedOnly) {
    bool any = false;
    // Every item takes its footprint, so that writing reuses them.
    for (auto& item : m_items)
        if ((!finishedOnly || item->wasFinished()) && item->isRemoved()) any = true;
    return any;
}

void DELogGroup::writeToLog(Log& log, bool finishedOnly) {
    for (auto& item : m_items) {
        // An unfinished item is skipped before isRemoved is asked. A progress write therefore
        // takes no footprint of an item the pass has not reached yet.
        if (finishedOnly && !item->wasFinished()) continue;
        if (!item->isRemoved()) continue;
        auto configurator = std::make_shared<LogConfigurator>();
        configurator->saveOnlyPathData = true;
        configurator->path = item->sourcePath();
        // An item that has a path in the Trash is logged as moved, with that path. Any other
        // changed item is logged as removed.
        if (auto moved = item->pathInTrash())
            log.inGroupWithIdFileMovedToTrashWithPathWithConfigurator(m_identifier, *moved, configurator);
        else
            log.inGroupWithIdFileRemovedWithConfigurator(m_identifier, configurator);
    }
}

void DELogGroup::clearCache() {
    for (auto& item : m_items) item->clearCache();
}
