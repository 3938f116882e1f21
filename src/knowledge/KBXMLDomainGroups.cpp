/*
 * Reads application groups from the `domainGroups` section. The section keeps its element and
 * builds a KBXMLDomainGroup for each child on every iteration. Each group copies its identifier,
 * name, optional path and member subdomains at construction.
 */
#include "knowledge/KBXMLDomainGroups.h"

#include "knowledge/KBXMLCommon.h"

std::optional<KBXMLSubdomain> KBXMLSubdomain::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "d")) return std::nullopt;
    auto domainId = KBXMLCommon::getDomainIdentifierFromElement(element, "v", "vId");
    if (!domainId) return std::nullopt;
    return KBXMLSubdomain(std::move(domainId));
}

std::optional<KBXMLDomainGroup> KBXMLDomainGroup::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "g")) return std::nullopt;
    KBXMLDomainGroup group;
    group.m_domainId = KBXMLCommon::getDomainIdentifierFromElement(element, "vId");
    auto name = KBXMLCommon::attribute(element, "name");
    if (!group.m_domainId || !name) return std::nullopt;
    // The name was checked as present just above, so dereferencing it here is valid.
    group.m_name = std::move(*name);
    group.m_path = KBXMLCommon::attribute(element, "path");
    // Only the first `subdomains` child is read, and any later ones are ignored.
    KBXMLCommon::iterateChildren<KBXMLSubdomain>(
        KBXMLCommon::firstChild(element, "subdomains"),
        [&](const KBXMLSubdomain& subdomain) { group.m_subdomains.push_back(subdomain); });
    return group;
}

void KBXMLDomainGroup::iterateOverSubdomains(const std::function<void(const KBXMLSubdomain&)>& action) const {
    // With an empty action the call does nothing, instead of invoking an empty std::function,
    // which would throw bad_function_call.
    if (!action) return;
    for (const auto& subdomain : m_subdomains) action(subdomain);
}

std::optional<KBXMLDomainGroups> KBXMLDomainGroups::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "domainGroups")) return std::nullopt;
    return KBXMLDomainGroups(element);
}

void KBXMLDomainGroups::iterateDomainGroups(const std::function<void(const KBXMLDomainGroup&)>& action) const {
    KBXMLCommon::iterateChildren(m_element, action);
}
