/*
 * Wraps search rules, their filters and their nested rules. Each wrapper keeps its element and
 * reads attributes on every call. KBXMLRule exposes its children through one walk that hands
 * filters and sub-rules to separate actions, which callers use to descend rule by rule.
 */
#include "knowledge/KBXMLRules.h"

#include "knowledge/KBXMLCommon.h"

std::optional<KBXMLRuleFilter> KBXMLRuleFilter::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "f")) return std::nullopt;
    return KBXMLRuleFilter(element);
}

int32_t KBXMLRuleFilter::deep() const { return KBXMLCommon::integerAttribute(m_element, "deep"); }

int32_t KBXMLRuleFilter::fileType() const {
    const auto type = KBXMLCommon::attribute(m_element, "type");
    // Absent and unrecognised values both give 0, and matching is exact, so "File" gives 0.
    if (!type) return 0;
    if (*type == "file") return 1;
    if (*type == "folder") return 2;
    if (*type == "package") return 3;
    return 0;
}

std::optional<std::string> KBXMLRuleFilter::name() const { return KBXMLCommon::attribute(m_element, "name"); }
std::optional<std::string> KBXMLRuleFilter::namePrefix() const { return KBXMLCommon::attribute(m_element, "namePrefix"); }
std::optional<std::string> KBXMLRuleFilter::nameSuffix() const { return KBXMLCommon::attribute(m_element, "nameSuffix"); }

std::optional<bool> KBXMLRuleFilter::yesOnlyFlag(const char* name) const {
    const auto value = KBXMLCommon::attribute(m_element, name);
    if (!value) return std::nullopt;
    // Any present value other than exactly "yes" reads as false, including "y", which the domain
    // reader counts as yes.
    return *value == "yes";
}

std::optional<bool> KBXMLRuleFilter::separate() const { return yesOnlyFlag("separate"); }
std::optional<bool> KBXMLRuleFilter::goDeeper() const { return yesOnlyFlag("goDeeper"); }
std::optional<bool> KBXMLRuleFilter::isSystem() const { return yesOnlyFlag("isSystem"); }

DomainIdentifierPtr KBXMLRuleFilter::domainIdentifier() const {
    return KBXMLCommon::getDomainIdentifierFromElement(m_element, "domain", "domainId");
}

int32_t KBXMLRuleFilter::group() const {
    const auto value = KBXMLCommon::attribute(m_element, "group");
    // A missing attribute gives -1 without calling the group conversion.
    if (!value) return -1;
    return KBXMLCommon::convertToAppDependencyGroupFromGroupValue(*value);
}

std::optional<KBXMLRule> KBXMLRule::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "rule")) return std::nullopt;
    return KBXMLRule(element);
}

std::optional<std::string> KBXMLRule::path() const { return KBXMLCommon::attribute(m_element, "path"); }
int32_t KBXMLRule::deep() const { return KBXMLCommon::integerAttribute(m_element, "deep"); }
int32_t KBXMLRule::fdeep() const { return KBXMLCommon::integerAttribute(m_element, "fdeep"); }
std::optional<std::string> KBXMLRule::fname() const { return KBXMLCommon::attribute(m_element, "fname"); }

void KBXMLRule::iterateSubItemsWithSubRulesActionFilterAction(
    const std::function<void(const KBXMLRule&)>& subRuleAction,
    const std::function<void(const KBXMLRuleFilter&)>& filterAction) const {
    // Each child is tried first as a filter, then as a rule, and other tags are skipped, so no
    // child reaches both actions.
    for (pugi::xml_node child = m_element.first_child(); child; child = child.next_sibling()) {
        if (auto filter = KBXMLRuleFilter::initWithElement(child)) {
            // A missing action skips that kind of child, but the walk still delivers the other
            // kind.
            if (filterAction) filterAction(*filter);
        } else if (auto rule = KBXMLRule::initWithElement(child)) {
            if (subRuleAction) subRuleAction(*rule);
        }
    }
}

std::optional<KBXMLRules> KBXMLRules::initWithElement(const pugi::xml_node& element) {
    if (!KBXMLCommon::hasTag(element, "rules")) return std::nullopt;
    return KBXMLRules(element);
}

void KBXMLRules::iterateRules(const std::function<void(const KBXMLRule&)>& action) const {
    KBXMLCommon::iterateChildren(m_element, action);
}
