#pragma once

#include <functional>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "knowledge/DomainIdentifier.h"

// A custom domain definition, a `CustomDomainDefinition` element: the domain
// and its JSON test rule as written. Read once at construction.
class KBXMLCustomDomainDefinition {
public:
    // Nothing unless `id` names a domain.
    static std::optional<KBXMLCustomDomainDefinition> initWithElement(const pugi::xml_node& element);
    const DomainIdentifierPtr& domainId() const { return m_domainId; }
    const std::string& rawJSON() const { return m_rawJSON; }

private:
    KBXMLCustomDomainDefinition(DomainIdentifierPtr domainId, std::string rawJSON)
        : m_domainId(std::move(domainId)), m_rawJSON(std::move(rawJSON)) {}
    DomainIdentifierPtr m_domainId;
    std::string m_rawJSON;
};

// The `CustomDomains` section.
class KBXMLCustomDomains {
public:
    static std::optional<KBXMLCustomDomains> initWithElement(const pugi::xml_node& element);
    void iterateOverCustomDomains(const std::function<void(const KBXMLCustomDomainDefinition&)>& action) const;

private:
    explicit KBXMLCustomDomains(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};
