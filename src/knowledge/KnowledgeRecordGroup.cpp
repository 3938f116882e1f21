/*
 * Builds a knowledge-base group record, storing two of the optional flags as 0 (not stated), 1
 * (yes) or 2 (no). The system answer falls back to the parent's answer when that flag is not
 * stated.
 */
#include "knowledge/KnowledgeRecordGroup.h"

namespace {
// For example, nullopt gives 0, true gives 1 and false gives 2.
uint64_t statedValue(std::optional<bool> flag) {
    if (!flag) return 0;
    return *flag ? 1 : 2;
}
}  // namespace

// The common-domain flag is collapsed with value_or(false), so "not stated" and "no" are stored
// alike, unlike the other two flags.
std::shared_ptr<KnowledgeRecordGroup> KnowledgeRecordGroup::GroupWithDomainIdentifier(DomainIdentifierPtr domainIdentifier) {
    return std::make_shared<KnowledgeRecordGroup>(std::move(domainIdentifier), std::nullopt, std::nullopt, std::nullopt,
                                                  nullptr);
}

KnowledgeRecordGroup::KnowledgeRecordGroup(DomainIdentifierPtr domainIdentifier, std::optional<bool> isSystem,
                                           std::optional<bool> isSeparateApp, std::optional<bool> isCommonDomain,
                                           DomainIdentifierPtr parentDomainIdentifier)
    : m_domainIdentifier(std::move(domainIdentifier)),
      m_parentDomainIdentifier(std::move(parentDomainIdentifier)),
      m_systemType(statedValue(isSystem)),
      m_isSeparateApp(statedValue(isSeparateApp)),
      m_isCommonDomain(isCommonDomain.value_or(false)) {}

bool KnowledgeRecordGroup::isSystemBundleIfParentBundleSystem(bool parentIsSystem) const {
    if (m_systemType == 1) return true;
    if (m_systemType == 2) return false;
    return parentIsSystem;
}
