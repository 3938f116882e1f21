/*
 * Feeds the leftovers list into the generic item tracking and brings the result back to it.
 * collectInfoForUpdate snapshots the list's entries on the main thread. updateInfo lets the base
 * class compute the newest items on the tracking queue, then marks them on the list from the main
 * queue.
 */
#include "tracking/RemainsContentTrackingBehaviour.h"

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "platform/Dispatch.h"
#include "tracking/RemainsTrackedItem.h"

void RemainsContentTrackingBehaviour::collectInfoForUpdate() {
    auto content = std::make_shared<TrackedItemSet>();
    if (const auto& leftovers = AppsListManager::GetInstance().getLeftovers()) {
        // An entry without a domain identifier yields no item, and of two entries with one
        // identifier only the first is kept.
        leftovers->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool&) {
            if (auto item = RemainsTrackedItem::createForAppItem(entry)) content->insert(std::move(item));
        });
    }
    setCurrentContent(std::move(content));
}

void RemainsContentTrackingBehaviour::updateInfo() {
    ItemsContentTrackingBehaviour::updateInfo();
    // The results are copied into the block before the hop. The entries are reached only on the
    // main queue, where appItem() may be called.
    platform::mainQueue().async([newest = newestItems(), allNewest = isAllItemsNewest()] {
        const auto& leftovers = AppsListManager::GetInstance().getLeftovers();
        if (!leftovers) return;
        if (allNewest) {
            leftovers->processAllItemsAsNew();
            return;
        }
        if (newest) {
            for (const auto& item : *newest) {
                auto remains = std::dynamic_pointer_cast<const RemainsTrackedItem>(item);
                // An item whose entry has since been released gives no entry and is passed over.
                if (auto entry = remains ? remains->appItem() : nullptr) entry->setIsNewest(true);
            }
        }
        leftovers->processNewestItems();
    });
}

TrackedItemPtr RemainsContentTrackingBehaviour::buildItemFromData(const std::string& data) const {
    return RemainsTrackedItem::createWithData(data);
}
