#pragma once

#include <memory>
#include <string>

#include "leftovers/AppsContainer.h"
#include "tracking/TrackedItem.h"

// A remains entry as the tracker remembers it: the unique identifier of the
// entry's domain (such as "bi:com.example.Editor"), and, for an item
// collected in this run, the entry itself. The entry is held weakly: the
// item crosses to the tracking queue and may outlive the scan's lists, and
// an entry must only ever be released on the main thread.
class RemainsTrackedItem final : public TrackedItem {
public:
    // Nothing for an entry without a unique identifier.
    static std::shared_ptr<RemainsTrackedItem> createForAppItem(const AppsContainerPtr& appItem);
    // The blob read as UTF-8 text; nothing for other bytes or no text.
    static std::shared_ptr<RemainsTrackedItem> createWithData(const std::string& data);
    // Nothing for an empty identifier.
    static std::shared_ptr<RemainsTrackedItem> createWithIdentifier(std::string identifier);

    const std::string& uniqueIdentifier() const { return m_uniqueIdentifier; }
    // Main thread only.
    AppsContainerPtr appItem() const { return m_appItem.lock(); }

    std::optional<std::string> toData() const override { return m_uniqueIdentifier; }
    bool isEqual(const TrackedItem& other) const override;
    size_t hash() const override { return std::hash<std::string>{}(m_uniqueIdentifier); }

    RemainsTrackedItem(std::string identifier, std::weak_ptr<AppsContainer> appItem)
        : m_uniqueIdentifier(std::move(identifier)), m_appItem(std::move(appItem)) {}

private:
    std::string m_uniqueIdentifier;
    std::weak_ptr<AppsContainer> m_appItem;
};
