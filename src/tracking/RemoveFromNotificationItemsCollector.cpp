#include "tracking/RemoveFromNotificationItemsCollector.h"

#include "review/RemoverDisplayInfo.h"
#include "tracking/PathForRemove.h"

void RemoveFromNotificationItemsCollector::addItem(const std::shared_ptr<FastRemoveItem>& item) {
    if (!item) return;
    const std::string path = item->pathOfItem();
    if (!path.empty() && !m_addedPaths.insert(path).second) return;
    m_itemsForRemove.push_back(item);
}

void RemoveFromNotificationItemsCollector::fillRemoveDisplayInfo(RemoverDisplayInfo& info) {
    info.setRemovalSource(RemovalSource::RemoveFromNotification);
    for (const auto& identifier : m_runIdentifiers) info.addRunIdentifier(identifier);
    for (const auto& item : m_itemsForRemove) {
        // A reported path may lie only where the helper looks. Its record's
        // identifier joins no run: an installed application with that
        // identifier is another copy, and its files stay.
        if (auto record = item->pathForRemove())
            info.addHelperReportedPath(record->path(), record->type(), record->bundleId());
        auto displayItem = item->buildRemoveDisplayItem();
        if (!displayItem) continue;
        m_itemsByDisplayItem[displayItem] = item;
        info.addRemoveDisplayItem(displayItem);
    }
}

std::shared_ptr<FastRemoveItem> RemoveFromNotificationItemsCollector::itemForDisplayItem(
    const RemoveDisplayItemPtr& displayItem) const {
    auto found = m_itemsByDisplayItem.find(displayItem);
    return found != m_itemsByDisplayItem.end() ? found->second : nullptr;
}
