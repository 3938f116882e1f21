#pragma once

#include "tracking/ItemsContentTrackingBehaviour.h"

// The tracking of the leftovers list's entries, by the unique identifier of
// each entry's domain. The newest entries are marked on the list, which
// counts them; on a first start the list as a whole counts as new instead.
class RemainsContentTrackingBehaviour final : public ItemsContentTrackingBehaviour {
public:
    // Main thread: every entry of the leftovers list that has an identifier.
    void collectInfoForUpdate() override;
    // Tracking queue: the newest items, then their marks on the main queue.
    void updateInfo() override;
    TrackedItemPtr buildItemFromData(const std::string& data) const override;
};
