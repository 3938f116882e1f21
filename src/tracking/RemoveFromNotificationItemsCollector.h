#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "review/RemoveDisplayItem.h"
#include "tracking/FastRemoveItem.h"

class RemoverDisplayInfo;

// The items of the remove-from-notification window in the order added, and
// which row of the run model each one became.
//
// A path is added once: when the helper reported a path that the matching
// application also lists among its found files, the first addition stays
// and the later one is dropped, so the run neither counts the path twice
// nor removes it a second time.
//
// Main thread only.
class RemoveFromNotificationItemsCollector {
public:
    // Appends the item; none, and an item for a path already added, are ignored.
    void addItem(const std::shared_ptr<FastRemoveItem>& item);
    // Every item's row, in order, goes into the run model and is remembered.
    void fillRemoveDisplayInfo(RemoverDisplayInfo& info);
    // The item a row was built from, or none.
    std::shared_ptr<FastRemoveItem> itemForDisplayItem(const RemoveDisplayItemPtr& displayItem) const;

    const std::vector<std::shared_ptr<FastRemoveItem>>& itemsForRemove() const { return m_itemsForRemove; }
    // An entry whose files the window removes: its own installed application
    // does not hold them back (a file another application uses still does).
    void addRunIdentifier(const std::string& uniqueIdentifier) { m_runIdentifiers.insert(uniqueIdentifier); }

private:
    std::vector<std::shared_ptr<FastRemoveItem>> m_itemsForRemove;
    std::map<RemoveDisplayItemPtr, std::shared_ptr<FastRemoveItem>> m_itemsByDisplayItem;
    std::set<std::string, std::less<>> m_addedPaths;
    std::set<std::string> m_runIdentifiers;
};
