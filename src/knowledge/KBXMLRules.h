#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "knowledge/DomainIdentifier.h"

// A rule's filter, the `f` element of a `rule`. Attributes are read at each call.
class KBXMLRuleFilter {
public:
    static std::optional<KBXMLRuleFilter> initWithElement(const pugi::xml_node& element);

    int32_t deep() const;                         // -1 when absent
    int32_t fileType() const;                     // "file" 1, "folder" 2, "package" 3, else 0
    std::optional<std::string> name() const;
    std::optional<std::string> namePrefix() const;
    std::optional<std::string> nameSuffix() const;
    std::optional<bool> separate() const;         // yes only for "yes"; none when absent
    std::optional<bool> goDeeper() const;
    std::optional<bool> isSystem() const;
    DomainIdentifierPtr domainIdentifier() const;  // `domain`, else `domainId`
    int32_t group() const;                        // group type; -1 when absent or unknown

private:
    explicit KBXMLRuleFilter(pugi::xml_node element) : m_element(element) {}
    std::optional<bool> yesOnlyFlag(const char* name) const;
    pugi::xml_node m_element;
};

// A search rule, the `rule` element; nested rules have the same grammar.
class KBXMLRule {
public:
    static std::optional<KBXMLRule> initWithElement(const pugi::xml_node& element);

    std::optional<std::string> path() const;
    int32_t deep() const;   // -1 when absent
    int32_t fdeep() const;  // -1 when absent
    std::optional<std::string> fname() const;

    // The rule's children once, in document order: filters and sub-rules
    // interleave as written.
    void iterateSubItemsWithSubRulesActionFilterAction(const std::function<void(const KBXMLRule&)>& subRuleAction,
                                                       const std::function<void(const KBXMLRuleFilter&)>& filterAction) const;

private:
    explicit KBXMLRule(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};

// The `rules` section.
class KBXMLRules {
public:
    static std::optional<KBXMLRules> initWithElement(const pugi::xml_node& element);
    void iterateRules(const std::function<void(const KBXMLRule&)>& action) const;

private:
    explicit KBXMLRules(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};
