#pragma once

#include "tracking/ItemsContentTrackingBehaviour.h"

// The tracking of the extensions: the visible items of every group, hidden
// groups included, by skip-list identifier. The newest items are marked on
// themselves, which their groups count; on a first start all extensions
// together count as new instead.
class ExtensionsContentTrackingBehaviour final : public ItemsContentTrackingBehaviour {
public:
    // Main thread: the items of the extension manager's groups, in order.
    void collectInfoForUpdate() override;
    // Tracking queue: the newest items, then updateNewestItemsInfo on the
    // main queue.
    void updateInfo() override;
    TrackedItemPtr buildItemFromData(const std::string& data) const override;
    // Main thread: marks the newest items (or the whole set as new) on the
    // extension groups.
    static void updateNewestItemsInfo(const TrackedItemsSnapshot& newest, bool allNewest);
};
