#include "knowledge/SkipLeftoversManager.h"

#include "knowledge/DomainIdentifierBuilder.h"

SkipLeftoversManager::SkipLeftoversManager(const std::optional<platform::PlistArray>& data, SaveOperation saveOperation)
    : m_saveOperation(std::move(saveOperation)) {
    if (!data) return;
    for (const auto& element : *data) {
        const std::string* text = element.asString();
        if (!text) continue;
        if (auto item = SkipLeftoverItem::initWithStoredText(*text)) items.insert_or_assign(item->identifier(), *item);
    }
}

void SkipLeftoversManager::addDomainIdentifierWithName(const DomainIdentifierPtr& domainIdentifier,
                                                       std::string_view name) {
    if (!domainIdentifier) return;
    const std::string& identifier = domainIdentifier->uniqueIdentifier();
    std::lock_guard lock(m_mutex);
    items.insert_or_assign(identifier, SkipLeftoverItem(std::string(name), identifier));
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
