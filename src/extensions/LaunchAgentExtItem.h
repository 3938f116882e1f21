#pragma once

#include <memory>
#include <optional>
#include <string>

#include "extensions/GenericExtItem.h"
#include "removal/RemovedItemDataCollected.h"

// A launchd job file (launch agent or daemon): named after the application
// its program lies in (" Agent" appended), else after its label.
class LaunchAgentExtItem final : public GenericExtItem {
public:
    using GenericExtItem::GenericExtItem;
    // Reads the job file; nothing changes when it is not a dictionary.
    void createItemWithPath(const std::string& path) override;
    // The job's "Label", also the item's bundle identifier.
    const std::optional<std::string>& label() const { return m_label; }

protected:
    std::optional<int32_t> removedItemTypeCode() const override { return RemovedItemDataCollected::kLaunchAgent; }
    bool removedItemDataHasVersion() const override { return false; }

private:
    std::optional<std::string> m_label;
};
