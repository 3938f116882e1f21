#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "knowledge/DomainIdentifier.h"

// What the knowledge base says about one domain.
class KnowledgeRecordGroup {
public:
    // A group with every flag not stated and no parent.
    static std::shared_ptr<KnowledgeRecordGroup> GroupWithDomainIdentifier(DomainIdentifierPtr domainIdentifier);

    // The optional flags as the document states them: yes, no or none.
    KnowledgeRecordGroup(DomainIdentifierPtr domainIdentifier, std::optional<bool> isSystem,
                         std::optional<bool> isSeparateApp, std::optional<bool> isCommonDomain,
                         DomainIdentifierPtr parentDomainIdentifier);

    // System type 1 answers yes, 2 no, 0 the parent's answer.
    bool isSystemBundleIfParentBundleSystem(bool parentIsSystem) const;
    bool isSystemBundleIfParentUnknown() const { return isSystemBundleIfParentBundleSystem(false); }
    void markAsSystem() { m_systemType = 1; }

    const DomainIdentifierPtr& domainIdentifier() const { return m_domainIdentifier; }
    void setDomainIdentifier(DomainIdentifierPtr identifier) { m_domainIdentifier = std::move(identifier); }
    const DomainIdentifierPtr& parentDomainIdentifier() const { return m_parentDomainIdentifier; }
    void setParentDomainIdentifier(DomainIdentifierPtr identifier) { m_parentDomainIdentifier = std::move(identifier); }
    uint64_t systemType() const { return m_systemType; }        // 0 not stated, 1 system, 2 not system
    uint64_t isSeparateApp() const { return m_isSeparateApp; }  // 0 not stated, 1 yes, 2 no
    bool isCommonDomain() const { return m_isCommonDomain; }

private:
    DomainIdentifierPtr m_domainIdentifier;
    DomainIdentifierPtr m_parentDomainIdentifier;
    uint64_t m_systemType = 0;
    uint64_t m_isSeparateApp = 0;
    bool m_isCommonDomain = false;
};
