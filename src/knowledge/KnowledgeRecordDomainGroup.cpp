/*
 * Copies a knowledge-base domain group's name, path and identifier, then appends each subdomain's
 * identifier in iteration order.
 */
#include "knowledge/KnowledgeRecordDomainGroup.h"

#include "knowledge/KBXMLDomainGroups.h"

KnowledgeRecordDomainGroup::KnowledgeRecordDomainGroup(const KBXMLDomainGroup& element)
    : m_name(element.name()), m_path(element.path()), m_domainIdentifier(element.domainId()) {
    element.iterateOverSubdomains([this](const KBXMLSubdomain& subdomain) { m_subdomains.push_back(subdomain.domainId()); });
}
