#include "tracking/RemoveFromNotificationItemsCollector.h"

#include "review/RemoverDisplayInfo.h"

void RemoveFromNotificationItemsCollector::addItem(const std::shared_ptr<FastRemoveItem>& item) {
    if (!item) return;
    const std::string path = item->pathOfItem();
    if (!path.empty() && !m_addedPaths.insert(path).second) return;
    m_itemsForRemove.push_back(item);
}

void RemoveFromNotificationItemsCollector::fillRemoveDisplayInfo(RemoverDisplayInfo& info) {
    for (const auto& item : m_itemsForRemove) {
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
