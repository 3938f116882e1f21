/*
 * Keeps the skipped remains entries in a map keyed by unique identifier. They are loaded from
 * stored item texts and handed back as texts through the save operation. The methods after
 * construction hold the mutex while they touch the map. buildListOfSkipDomainIdenfiers copies the
 * identifiers under the lock and rebuilds them without it. synchronize serialises under the lock
 * but saves outside it.
 */
#include "knowledge/SkipLeftoversManager.h"

#include "knowledge/DomainIdentifierBuilder.h"
#include "platform/Text.h"

SkipLeftoversManager::SkipLeftoversManager(const std::optional<platform::PlistArray>& data, SaveOperation saveOperation)
    : m_saveOperation(std::move(saveOperation)) {
    // With no stored array, the list starts empty.
    if (!data) return;
    for (const auto& element : *data) {
        const std::string* text = element.asString();
        if (!text) continue;
        // insert_or_assign lets a later text win. For example, two texts with id "x" leave only
        // the second.
        if (auto item = SkipLeftoverItem::initWithStoredText(*text)) items.insert_or_assign(item->identifier(), *item);
    }
}

platform::Result<void> SkipLeftoversManager::addDomainIdentifierWithName(const DomainIdentifierPtr& domainIdentifier,
                                                                         std::string_view name) {
    // A null domain is not an error: success is returned with no change.
    if (!domainIdentifier) return {};
    const std::string& identifier = domainIdentifier->uniqueIdentifier();
    // The identifier is checked before locking, and the lock is taken only to store an accepted
    // item.
    if (!platform::isValidUtf8(identifier))
        return platform::Error{"SkipLeftovers", 1,
                               "\"" + platform::replacingInvalidUtf8(name) +
                                   "\" cannot be skipped because its identifier is not valid UTF-8.",
                               nullptr};
    std::lock_guard lock(m_mutex);
    items.insert_or_assign(identifier, SkipLeftoverItem(platform::replacingInvalidUtf8(name), identifier));
    return {};
}

void SkipLeftoversManager::removeItem(const SkipLeftoverItem& item) {
    std::lock_guard lock(m_mutex);
    items.erase(item.identifier());
}

std::vector<SkipLeftoverItem> SkipLeftoversManager::skipItems() const {
    std::lock_guard lock(m_mutex);
    std::vector<SkipLeftoverItem> list;
    for (const auto& [identifier, item] : items) list.push_back(item);
    return list;
}

std::vector<std::string> SkipLeftoversManager::buildListOfSkipUniqueIdentifiers() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> list;
    for (const auto& [identifier, item] : items) list.push_back(identifier);
    return list;
}

std::vector<DomainIdentifierPtr> SkipLeftoversManager::buildListOfSkipDomainIdenfiers() const {
    std::vector<DomainIdentifierPtr> list;
    // The identifiers are copied under the lock, so the builder is called with the mutex released.
    for (const auto& identifier : buildListOfSkipUniqueIdentifiers())
        if (auto domain = DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(std::string_view(identifier)))
            list.push_back(std::move(domain));
    return list;
}

void SkipLeftoversManager::synchronize() {
    platform::PlistArray texts;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [identifier, item] : items)
            if (auto text = item.storedText()) texts.emplace_back(std::move(*text));
    }
    // Outside the lock: saving posts a notification whose observers may read the list.
    if (m_saveOperation) m_saveOperation(texts);
}
