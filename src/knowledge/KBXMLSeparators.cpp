/*
 * Wraps the `separators` section as a walk over three levels: domains, then the typed separators
 * of each domain, then the words of each type. Each wrapper keeps only its element and reads text
 * or attributes on every call. Each iterate method builds the next level's wrappers from its
 * element's children.
 */
#include "knowledge/KBXMLSeparators.h"

#include "knowledge/KBXMLCommon.h"

std::optional<KBXMLSeparatorWord> KBXMLSeparatorWord::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "v")) return std::nullopt;
    return KBXMLSeparatorWord(element);
}

std::string KBXMLSeparatorWord::word() const { return KBXMLCommon::text(m_element); }

std::optional<KBXMLTypedSeparator> KBXMLTypedSeparator::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "s")) return std::nullopt;
    return KBXMLTypedSeparator(element);
}

std::optional<std::string> KBXMLTypedSeparator::separatorType() const {
    return KBXMLCommon::attribute(m_element, "type");
}

void KBXMLTypedSeparator::iterateSeparatorWords(const std::function<void(const KBXMLSeparatorWord&)>& action) const {
    KBXMLCommon::iterateChildren(m_element, action);
}

std::optional<KBXMLDomainSeparator> KBXMLDomainSeparator::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "d")) return std::nullopt;
    return KBXMLDomainSeparator(element);
}

DomainIdentifierPtr KBXMLDomainSeparator::domainIdentifier() const {
    // When neither attribute names a domain the result is none, and iterateTypedSeparators still
    // walks the children.
    return KBXMLCommon::getDomainIdentifierFromElement(m_element, "v", "vId");
}

void KBXMLDomainSeparator::iterateTypedSeparators(const std::function<void(const KBXMLTypedSeparator&)>& action) const {
    KBXMLCommon::iterateChildren(m_element, action);
}

std::optional<KBXMLSeparators> KBXMLSeparators::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "separators")) return std::nullopt;
    return KBXMLSeparators(element);
}

void KBXMLSeparators::iterateDomainSeparators(const std::function<void(const KBXMLDomainSeparator&)>& action) const {
    KBXMLCommon::iterateChildren(m_element, action);
}
