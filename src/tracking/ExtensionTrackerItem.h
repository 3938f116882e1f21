#pragma once

#include <memory>
#include <string>

#include "tracking/TrackedItem.h"

class GenericExtItem;

// An extension as the tracker remembers it: the skip list's identifier of
// its group, its skip-list identifier, and, for an item collected in this
// run, the extension item itself (held weakly, as the remains tracker holds
// its entries). Its identity is the extension identifier alone: the same
// extension listed in two groups is one tracked item.
class ExtensionTrackerItem final : public TrackedItem {
public:
    // Nothing when the item has no group identifier or no skip-list identifier.
    static std::shared_ptr<ExtensionTrackerItem> createWithExtension(const std::shared_ptr<GenericExtItem>& extItem);
    // Nothing unless the blob is a property-list dictionary with non-empty
    // texts "g" and "i".
    static std::shared_ptr<ExtensionTrackerItem> createWithData(const std::string& data);

    const std::string& groupIdentifier() const { return m_groupIdentifier; }
    const std::string& extensionIdentifier() const { return m_extensionIdentifier; }
    // Main thread only.
    std::shared_ptr<GenericExtItem> extItem() const { return m_extItem.lock(); }

    // {"g", "i"} as a binary property list; nothing for text that is not UTF-8.
    std::optional<std::string> toData() const override;
    bool isEqual(const TrackedItem& other) const override;
    size_t hash() const override { return std::hash<std::string>{}(m_extensionIdentifier); }

    ExtensionTrackerItem(std::string groupIdentifier, std::string extensionIdentifier,
                         std::weak_ptr<GenericExtItem> extItem)
        : m_groupIdentifier(std::move(groupIdentifier)),
          m_extensionIdentifier(std::move(extensionIdentifier)),
          m_extItem(std::move(extItem)) {}

private:
    std::string m_groupIdentifier;
    std::string m_extensionIdentifier;
    std::weak_ptr<GenericExtItem> m_extItem;
};
