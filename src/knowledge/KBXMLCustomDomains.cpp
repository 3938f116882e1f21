/*
 * Wraps the CustomDomains section and its CustomDomainDefinition children, each pairing a domain
 * with that element's text. Iteration builds definitions in document order through
 * KBXMLCommon::iterateChildren.
 */
#include "knowledge/KBXMLCustomDomains.h"

#include "knowledge/KBXMLCommon.h"

std::optional<KBXMLCustomDomainDefinition> KBXMLCustomDomainDefinition::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "CustomDomainDefinition")) return std::nullopt;
    // Only the unique-identifier attribute "id" is read, and a definition whose id does not
    // restore is skipped.
    auto domainId = KBXMLCommon::getDomainIdentifierFromElement(element, "id");
    if (!domainId) return std::nullopt;
    return KBXMLCustomDomainDefinition(std::move(domainId), KBXMLCommon::text(element));
}

std::optional<KBXMLCustomDomains> KBXMLCustomDomains::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "CustomDomains")) return std::nullopt;
    return KBXMLCustomDomains(element);
}

void KBXMLCustomDomains::iterateOverCustomDomains(
    const std::function<void(const KBXMLCustomDomainDefinition&)>& action) const {
    // Children with another tag or an unrestorable id yield nothing and are passed over.
    KBXMLCommon::iterateChildren(m_element, action);
}
