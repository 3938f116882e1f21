/*
 * Supplies the extension-specific steps of the items behaviour. It collects items from the
 * extension manager's groups on the main thread and rebuilds stored items from blobs. After each
 * update it hands the newest set to the main queue, where the matching extension items are
 * flagged.
 */
#include "tracking/ExtensionsContentTrackingBehaviour.h"

#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/GenericExtGroup.h"
#include "extensions/GenericExtItem.h"
#include "platform/Dispatch.h"
#include "tracking/ExtensionTrackerItem.h"

void ExtensionsContentTrackingBehaviour::collectInfoForUpdate() {
    auto content = std::make_shared<TrackedItemSet>();
    if (const auto& groups = ExtManager::sharedManager().extGroups()) {
        for (const auto& group : groups->allGroupsIncludeHidden()) {
            if (!group) continue;
            for (const auto& extension : group->items())
                if (auto item = ExtensionTrackerItem::createWithExtension(extension)) content->insert(std::move(item));
        }
    }
    setCurrentContent(std::move(content));
}

void ExtensionsContentTrackingBehaviour::updateInfo() {
    ItemsContentTrackingBehaviour::updateInfo();
    // The newest set and the flag are captured here on the tracking queue, so a later resetInfo
    // cannot change what the block marks.
    platform::mainQueue().async([newest = newestItems(), allNewest = isAllItemsNewest()] {
        updateNewestItemsInfo(newest, allNewest);
    });
}

void ExtensionsContentTrackingBehaviour::updateNewestItemsInfo(const TrackedItemsSnapshot& newest, bool allNewest) {
    const auto& groups = ExtManager::sharedManager().extGroups();
    if (!groups) return;
    if (allNewest) {
        // When everything counts as new, no item is flagged one by one.
        groups->processAllItemsAsNew();
        return;
    }
    if (newest) {
        for (const auto& item : *newest) {
            auto extension = std::dynamic_pointer_cast<const ExtensionTrackerItem>(item);
            // An item whose extension item no longer exists is skipped.
            if (auto extItem = extension ? extension->extItem() : nullptr) extItem->setIsNewest(true);
        }
    }
    groups->processNewestItems();
}

TrackedItemPtr ExtensionsContentTrackingBehaviour::buildItemFromData(const std::string& data) const {
    return ExtensionTrackerItem::createWithData(data);
}
