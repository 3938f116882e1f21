/*
 * Builds skip-list entries whose data sit in a string-keyed property dictionary. That dictionary
 * is filled either from a stored dictionary or from a generator's group identifier, unique
 * identifier, display name and path. An icon comes from the generator's image when it gives one.
 * Otherwise it comes by name from a process-wide provider chosen by group type, shared under a
 * mutex.
 */
#include "settings/ExtSkipItem.h"

#include <mutex>

#include "settings/ExtSkipList.h"

namespace {

std::mutex g_iconProviderMutex;
std::function<std::optional<std::string>(ExtGroupType)> g_iconNameForType;

}  // namespace

std::shared_ptr<ExtSkipItem> ExtSkipItem::initWithInfo(const platform::PlistDict& info) {
    auto item = std::make_shared<ExtSkipItem>();
    item->m_info = info;
    return item;
}

std::shared_ptr<ExtSkipItem> ExtSkipItem::initWithGenerator(const std::shared_ptr<ExtSkipItemGenerator>& generator) {
    auto item = std::make_shared<ExtSkipItem>();
    item->m_skipItemGenerator = generator;
    // A null generator yields an item with no properties.
    if (!generator) return item;
    auto original = generator->skipItemOriginalItem();
    // With no original item or no group, the identifier is nothing, and setPropertyForKey then
    // leaves groupId unset.
    item->setPropertyForKey(buildIdentifierForGroup(original ? original->extGroup() : nullptr), "groupId");
    item->setPropertyForKey(generator->skipItemUniqueIdentifier(), "uniqueIdentifier");
    item->setPropertyForKey(generator->skipItemDisplayName(), "displayName");
    item->setPropertyForKey(generator->skipItemPath(), "path");
    return item;
}

std::optional<std::string> ExtSkipItem::buildIdentifierForGroup(const std::shared_ptr<ExtSkipItemGroup>& group) {
    if (!group) return std::nullopt;
    return ExtSkipList::convertGroupIdentifierFromGroupType(group->type());
}

std::optional<std::string> ExtSkipItem::propertyWithKey(std::string_view key) const {
    return platform::plistString(m_info, key);
}

void ExtSkipItem::setPropertyForKey(std::optional<std::string> value, std::optional<std::string_view> key) {
    // A missing value or key leaves any existing entry untouched rather than erasing it.
    if (!value || !key) return;
    m_info[std::string(*key)] = platform::PlistValue(std::move(*value));
}

std::optional<ExtSkipItemIcon> ExtSkipItem::icon() const {
    if (m_skipItemGenerator) {
        std::any image = m_skipItemGenerator->skipItemIcon();
        // An empty std::any counts as no image and falls through to the named icon.
        if (image.has_value()) return ExtSkipItemIcon{std::move(image), std::nullopt};
    }
    ExtGroupType type = ExtSkipList::convertGroupTypeFromGroupIdentifier(groupIdentifier());
    // Items without a recognised group get no icon at all.
    if (type == ExtGroupTypeNone) return std::nullopt;
    std::function<std::optional<std::string>(ExtGroupType)> provider;
    {
        std::lock_guard lock(g_iconProviderMutex);
        // Copied under the lock and called outside it, so a concurrent replacement never runs
        // mid-call.
        provider = g_iconNameForType;
    }
    auto name = provider ? provider(type) : std::nullopt;
    if (!name) return std::nullopt;
    return ExtSkipItemIcon{{}, std::move(name)};
}

void ExtSkipItem::setIconNameForTypeProvider(std::function<std::optional<std::string>(ExtGroupType)> provider) {
    std::lock_guard lock(g_iconProviderMutex);
    // Setting an empty function turns named icons off for every item.
    g_iconNameForType = std::move(provider);
}
