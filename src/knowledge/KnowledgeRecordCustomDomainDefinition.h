#pragma once

#include <memory>
#include <string_view>

#include "knowledge/CDValidationInfo.h"
#include "knowledge/DomainCustomIdentifier.h"
#include "knowledge/DomainIdentifier.h"

// A custom domain and the rule, over an application's Info.plist, that
// recognises its bundles. Immutable.
class KnowledgeRecordCustomDomainDefinition {
public:
    // Rules nested deeper than this are refused, so that a hostile document
    // cannot exhaust the stack of the recursive evaluation.
    static constexpr size_t kMaximumRuleDepth = 64;

    // Nothing unless the identifier is a custom domain identifier and the text
    // is JSON (a list or an object at the top) whose top level is a list.
    static std::shared_ptr<KnowledgeRecordCustomDomainDefinition> initWithDomainIdentifierAndRawJSON(
        const DomainIdentifierPtr& domainIdentifier, std::string_view rawJSON);

    const std::shared_ptr<const DomainCustomIdentifier>& domainIdentifier() const { return m_domainIdentifier; }
    const CDRuleList& test() const { return m_test; }

    KnowledgeRecordCustomDomainDefinition(std::shared_ptr<const DomainCustomIdentifier> domainIdentifier, CDRuleList test)
        : m_domainIdentifier(std::move(domainIdentifier)), m_test(std::move(test)) {}

private:
    std::shared_ptr<const DomainCustomIdentifier> m_domainIdentifier;
    CDRuleList m_test;
};
