/*
 * Indexes separator records three ways: by domain unique identifier, for that domain's records and
 * one domain object, by word, for the owning domain, and by excluded word. The maps are filled
 * independently, so one word can be both excluded and owned by a domain.
 */
#include "knowledge/KBSeparator.h"

void KBSeparator::addRecord(const KBSeparatorRecordPtr& record) {
    if (!record || record->separatorData().empty()) return;
    const std::string& word = record->separatorData();
    if (const auto& domain = record->domainIdentifier()) {
        const std::string& key = domain->uniqueIdentifier();
        // Domains with equal unique identifiers share one entry, and the last object added is the
        // one kept.
        m_domainIdentifiersStorage[key] = domain;
        // Records are appended, not merged, so the same word added twice for a domain appears
        // twice.
        m_recordsByDomainIdentifier[key].push_back(record);
        m_domainIdentifiersBySeparatorData[word] = domain;
    } else {
        // A word listed without a domain is excluded even if another record gives it an owner, and
        // vice versa.
        m_excludedDomainsBySeparatorData[word] = word;
    }
}

std::vector<DomainIdentifierPtr> KBSeparator::domainIdentifiers() const {
    std::vector<DomainIdentifierPtr> out;
    out.reserve(m_domainIdentifiersStorage.size());
    for (const auto& [key, domain] : m_domainIdentifiersStorage) out.push_back(domain);
    return out;
}

// The pointer refers into the map and stays valid after later inserts, because unordered_map keeps
// element addresses stable on rehash.
const KBSeparatorRecordSet* KBSeparator::setOfRecordsForDomainIdentifier(const DomainIdentifierPtr& domainIdentifier) const {
    if (!domainIdentifier) return nullptr;
    const auto it = m_recordsByDomainIdentifier.find(domainIdentifier->uniqueIdentifier());
    return it == m_recordsByDomainIdentifier.end() ? nullptr : &it->second;
}

bool KBSeparator::isExcludedSeparatorData(std::optional<std::string_view> word) const {
    // The word is copied into a std::string because the map has no lookup by string_view.
    return word && m_excludedDomainsBySeparatorData.count(std::string(*word)) > 0;
}

DomainIdentifierPtr KBSeparator::domainIdentifierForSeparatorData(std::optional<std::string_view> word) const {
    if (!word) return nullptr;
    const auto it = m_domainIdentifiersBySeparatorData.find(std::string(*word));
    return it == m_domainIdentifiersBySeparatorData.end() ? nullptr : it->second;
}
