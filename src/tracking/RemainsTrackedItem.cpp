/*
 * Makes remains items, either from a live leftovers entry or from a stored identifier, and
 * compares them by identifier alone.
 */
#include "tracking/RemainsTrackedItem.h"

#include "knowledge/DomainIdentifier.h"
#include "platform/Text.h"

std::shared_ptr<RemainsTrackedItem> RemainsTrackedItem::createForAppItem(const AppsContainerPtr& appItem) {
    if (!appItem) return nullptr;
    const auto& domain = appItem->domainIdentifier();
    if (!domain || domain->uniqueIdentifier().empty()) return nullptr;
    return std::make_shared<RemainsTrackedItem>(domain->uniqueIdentifier(), appItem);
}

std::shared_ptr<RemainsTrackedItem> RemainsTrackedItem::createWithData(const std::string& data) {
    // Bytes that are not UTF-8 and an empty blob both give nothing.
    if (!platform::isValidUtf8(data)) return nullptr;
    return createWithIdentifier(data);
}

std::shared_ptr<RemainsTrackedItem> RemainsTrackedItem::createWithIdentifier(std::string identifier) {
    if (identifier.empty()) return nullptr;
    return std::make_shared<RemainsTrackedItem>(std::move(identifier), std::weak_ptr<AppsContainer>());
}

// Only the identifier counts, not the entry. So an item loaded from the file equals the one
// collected this run for the same entry, which is what lets the saved set be subtracted.
bool RemainsTrackedItem::isEqual(const TrackedItem& other) const {
    auto* remains = dynamic_cast<const RemainsTrackedItem*>(&other);
    return remains && remains->m_uniqueIdentifier == m_uniqueIdentifier;
}
