/*
 * Builds extension tracker items either from a live extension item collected in this run or from a
 * stored blob read back from the tracker file, and turns an item back into a blob. Both factories
 * require a non-empty group and identifier. An item made from a blob has no extension item
 * attached.
 */
#include "tracking/ExtensionTrackerItem.h"

#include "extensions/GenericExtItem.h"
#include "platform/PropertyList.h"
#include "settings/ExtSkipItem.h"
#include "tracking/TrackedContentFormat.h"

std::shared_ptr<ExtensionTrackerItem> ExtensionTrackerItem::createWithExtension(
    const std::shared_ptr<GenericExtItem>& extItem) {
    if (!extItem) return nullptr;
    auto group = ExtSkipItem::buildIdentifierForGroup(extItem->extGroup());
    auto identifier = extItem->skipItemUniqueIdentifier();
    if (!group || group->empty() || !identifier || identifier->empty()) return nullptr;
    return std::make_shared<ExtensionTrackerItem>(std::move(*group), std::move(*identifier), extItem);
}

std::shared_ptr<ExtensionTrackerItem> ExtensionTrackerItem::createWithData(const std::string& data) {
    // Empty blobs and blobs over kMaxBlobSize are rejected before parsing, so an oversized stored
    // entry is skipped.
    if (data.empty() || data.size() > tracked_content::kMaxBlobSize) return nullptr;
    auto parsed = platform::parsePropertyList(data);
    if (!parsed.ok()) return nullptr;
    const auto* dict = parsed->asDict();
    if (!dict) return nullptr;
    auto group = platform::plistString(*dict, tracked_content::kExtensionGroupKey);
    auto identifier = platform::plistString(*dict, tracked_content::kExtensionIdentifierKey);
    if (!group || group->empty() || !identifier || identifier->empty()) return nullptr;
    return std::make_shared<ExtensionTrackerItem>(std::move(*group), std::move(*identifier),
                                                  std::weak_ptr<GenericExtItem>());
}

std::optional<std::string> ExtensionTrackerItem::toData() const {
    platform::PlistDict dict;
    dict[std::string(tracked_content::kExtensionGroupKey)] = platform::PlistValue(m_groupIdentifier);
    dict[std::string(tracked_content::kExtensionIdentifierKey)] = platform::PlistValue(m_extensionIdentifier);
    std::string data = platform::toBinaryPropertyList(platform::PlistValue(std::move(dict)));
    // An empty serialization gives nothing, and saveTo then leaves this item out of the saved
    // list.
    if (data.empty()) return std::nullopt;
    return data;
}

bool ExtensionTrackerItem::isEqual(const TrackedItem& other) const {
    // The group is ignored here, as it is in hash. So an item rebuilt from a blob matches a
    // collected item of the same extension even if its group differs.
    auto* extension = dynamic_cast<const ExtensionTrackerItem*>(&other);
    return extension && extension->m_extensionIdentifier == m_extensionIdentifier;
}
