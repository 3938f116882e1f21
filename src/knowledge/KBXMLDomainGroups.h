#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "knowledge/DomainIdentifier.h"

// A member domain of an application group, a `d` element of `subdomains`.
// Read once at construction.
class KBXMLSubdomain {
public:
    // Nothing unless `v` or `vId` names a domain.
    static std::optional<KBXMLSubdomain> initWithElement(const pugi::xml_node& element);
    const DomainIdentifierPtr& domainId() const { return m_domainId; }

private:
    explicit KBXMLSubdomain(DomainIdentifierPtr domainId) : m_domainId(std::move(domainId)) {}
    DomainIdentifierPtr m_domainId;
};

// An application group, a `g` element of `domainGroups`. Read once at construction.
class KBXMLDomainGroup {
public:
    // Nothing unless `vId` names a domain and `name` is present.
    static std::optional<KBXMLDomainGroup> initWithElement(const pugi::xml_node& element);

    const DomainIdentifierPtr& domainId() const { return m_domainId; }
    const std::string& name() const { return m_name; }
    const std::optional<std::string>& path() const { return m_path; }
    // The members listed in the first `subdomains` child, in document order.
    void iterateOverSubdomains(const std::function<void(const KBXMLSubdomain&)>& action) const;

private:
    KBXMLDomainGroup() = default;
    DomainIdentifierPtr m_domainId;
    std::string m_name;
    std::optional<std::string> m_path;
    std::vector<KBXMLSubdomain> m_subdomains;
};

// The `domainGroups` section.
class KBXMLDomainGroups {
public:
    static std::optional<KBXMLDomainGroups> initWithElement(const pugi::xml_node& element);
    void iterateDomainGroups(const std::function<void(const KBXMLDomainGroup&)>& action) const;

private:
    explicit KBXMLDomainGroups(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};
