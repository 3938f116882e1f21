#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "knowledge/DomainIdentifier.h"

// One separator word and the domain it recognises (none for a word listed
// without a domain).
class KBSeparatorRecord {
public:
    KBSeparatorRecord(DomainIdentifierPtr domainIdentifier, std::string separatorData)
        : m_domainIdentifier(std::move(domainIdentifier)), m_separatorData(std::move(separatorData)) {}
    const DomainIdentifierPtr& domainIdentifier() const { return m_domainIdentifier; }
    const std::string& separatorData() const { return m_separatorData; }

private:
    DomainIdentifierPtr m_domainIdentifier;
    std::string m_separatorData;
};

using KBSeparatorRecordPtr = std::shared_ptr<const KBSeparatorRecord>;
// Records of a domain, by identity: a word listed twice gives two records.
using KBSeparatorRecordSet = std::vector<KBSeparatorRecordPtr>;

// All words of one separator type.
class KBSeparator {
public:
    explicit KBSeparator(std::string type) : m_type(std::move(type)) {}

    // A record without a word is ignored. With a domain, the word joins the
    // domain's records and the domain becomes the word's owner (the last one
    // listed wins); without a domain, the word is excluded.
    void addRecord(const KBSeparatorRecordPtr& record);

    const std::string& type() const { return m_type; }
    // Every domain with words, in no particular order.
    std::vector<DomainIdentifierPtr> domainIdentifiers() const;
    // The domain's records, or nothing for none or a domain without words.
    const KBSeparatorRecordSet* setOfRecordsForDomainIdentifier(const DomainIdentifierPtr& domainIdentifier) const;
    bool isExcludedSeparatorData(std::optional<std::string_view> word) const;
    DomainIdentifierPtr domainIdentifierForSeparatorData(std::optional<std::string_view> word) const;

private:
    std::string m_type;
    std::unordered_map<std::string, std::string> m_excludedDomainsBySeparatorData;
    std::unordered_map<std::string, KBSeparatorRecordSet> m_recordsByDomainIdentifier;
    std::unordered_map<std::string, DomainIdentifierPtr> m_domainIdentifiersBySeparatorData;
    std::unordered_map<std::string, DomainIdentifierPtr> m_domainIdentifiersStorage;
};
