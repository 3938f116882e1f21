/*
 * Wraps the `domains` section: domains, their file groups and their file paths. Each wrapper keeps
 * only its element and reads attributes or text on every call, so each value costs a lookup each
 * time. Iteration builds child wrappers as it walks.
 */
#include "knowledge/KBXMLDomains.h"

#include "knowledge/KBXMLCommon.h"

std::optional<KBXMLFile> KBXMLFile::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "f")) return std::nullopt;
    return KBXMLFile(element);
}

std::optional<std::string> KBXMLFile::path() const {
    std::string text = KBXMLCommon::text(m_element);
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<KBXMLFileGroup> KBXMLFileGroup::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "g")) return std::nullopt;
    return KBXMLFileGroup(element);
}

std::optional<std::string> KBXMLFileGroup::groupName() const {
    auto value = KBXMLCommon::attribute(m_element, "v");
    // A present but empty `v` is treated like a missing one, so isSystem and dependencyType see
    // the same none in both cases.
    if (value && value->empty()) return std::nullopt;
    return value;
}

// Comparing the optional with "system" is false when there is no name, so a group whose `v` is
// absent or empty is not a system group.
bool KBXMLFileGroup::isSystem() const { return groupName() == "system"; }

int32_t KBXMLFileGroup::dependencyType() const {
    return KBXMLCommon::convertToAppDependencyGroupFromGroupValue(groupName());
}

void KBXMLFileGroup::iterateFiles(const std::function<void(const KBXMLFile&)>& action) const {
    KBXMLCommon::iterateChildren(m_element, action);
}

std::optional<KBXMLDomain> KBXMLDomain::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "d")) return std::nullopt;
    return KBXMLDomain(element);
}

DomainIdentifierPtr KBXMLDomain::domain() const {
    return KBXMLCommon::getDomainIdentifierFromElement(m_element, "v", "vId");
}

std::optional<bool> KBXMLDomain::yesNoFlag(const char* name) const {
    const auto value = KBXMLCommon::attribute(m_element, name);
    if (!value) return std::nullopt;
    // Matching is case-sensitive: "Y" or "true" gives none, not true.
    if (*value == "y" || *value == "yes") return true;
    if (*value == "n" || *value == "no") return false;
    return std::nullopt;
}

std::optional<bool> KBXMLDomain::isSystem() const { return yesNoFlag("system"); }
std::optional<bool> KBXMLDomain::isSeparateApp() const { return yesNoFlag("separateApp"); }

std::optional<bool> KBXMLDomain::isCommonDomain() const {
    const auto value = KBXMLCommon::attribute(m_element, "domain");
    // Only a yes counts here; "n" or "no" gives none, whereas isSystem gives false for them.
    if (value && (*value == "y" || *value == "yes")) return true;
    return std::nullopt;
}

DomainIdentifierPtr KBXMLDomain::parentDomain() const {
    return KBXMLCommon::getDomainIdentifierFromElement(m_element, "parentDomain", "parentDomainId");
}

void KBXMLDomain::iterateGroups(const std::function<void(const KBXMLFileGroup&)>& action) const {
    KBXMLCommon::iterateChildren(m_element, action);
}

std::optional<KBXMLDomains> KBXMLDomains::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "domains")) return std::nullopt;
    return KBXMLDomains(element);
}

void KBXMLDomains::iterateDomains(const std::function<void(const KBXMLDomain&)>& action) const {
    KBXMLCommon::iterateChildren(m_element, action);
}
