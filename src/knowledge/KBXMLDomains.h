#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "knowledge/DomainIdentifier.h"

// One known path of a domain, an `f` element of a file group.
class KBXMLFile {
public:
    static std::optional<KBXMLFile> initWithElement(const pugi::xml_node& element);
    std::optional<std::string> path() const;  // the text; none when empty

private:
    explicit KBXMLFile(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};

// A file group of a domain, a `g` element of `domains`.
class KBXMLFileGroup {
public:
    static std::optional<KBXMLFileGroup> initWithElement(const pugi::xml_node& element);
    std::optional<std::string> groupName() const;  // attribute `v`; empty reads as none
    bool isSystem() const;                         // the group value is "system"
    int32_t dependencyType() const;                // group type of the value; -1 when unknown
    void iterateFiles(const std::function<void(const KBXMLFile&)>& action) const;

private:
    explicit KBXMLFileGroup(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};

// One domain, a `d` element of `domains`.
class KBXMLDomain {
public:
    static std::optional<KBXMLDomain> initWithElement(const pugi::xml_node& element);
    DomainIdentifierPtr domain() const;          // `v`, else `vId`
    std::optional<bool> isSystem() const;        // "y"/"yes" yes, "n"/"no" no, else none
    std::optional<bool> isSeparateApp() const;   // as isSystem
    std::optional<bool> isCommonDomain() const;  // "y"/"yes" yes, else none
    DomainIdentifierPtr parentDomain() const;    // `parentDomain`, else `parentDomainId`
    void iterateGroups(const std::function<void(const KBXMLFileGroup&)>& action) const;

private:
    explicit KBXMLDomain(pugi::xml_node element) : m_element(element) {}
    std::optional<bool> yesNoFlag(const char* name) const;
    pugi::xml_node m_element;
};

// The `domains` section.
class KBXMLDomains {
public:
    static std::optional<KBXMLDomains> initWithElement(const pugi::xml_node& element);
    void iterateDomains(const std::function<void(const KBXMLDomain&)>& action) const;

private:
    explicit KBXMLDomains(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};
