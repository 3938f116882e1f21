/*
 * Declares one application group read from the knowledge base: its name, optional path, domain
 * identifier and subdomain identifiers. It is built from a KBXMLDomainGroup element, which is only
 * forward-declared here. The subdomain list can be replaced wholesale later through setSubdomains.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "knowledge/DomainIdentifier.h"

class KBXMLDomainGroup;

// One application group of the knowledge base.
class KnowledgeRecordDomainGroup {
public:
    explicit KnowledgeRecordDomainGroup(const KBXMLDomainGroup& element);

    const std::string& name() const { return m_name; }
    const std::optional<std::string>& path() const { return m_path; }
    const DomainIdentifierPtr& domainIdentifier() const { return m_domainIdentifier; }
    const std::vector<DomainIdentifierPtr>& subdomains() const { return m_subdomains; }
    void setSubdomains(std::vector<DomainIdentifierPtr> subdomains) { m_subdomains = std::move(subdomains); }

private:
    std::string m_name;
    std::optional<std::string> m_path;
    DomainIdentifierPtr m_domainIdentifier;
    std::vector<DomainIdentifierPtr> m_subdomains;
};
