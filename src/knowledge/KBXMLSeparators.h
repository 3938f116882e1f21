#pragma once

#include <functional>
#include <optional>
#include <string>

#include <pugixml.hpp>

#include "knowledge/DomainIdentifier.h"

// One separator word, a `v` element.
class KBXMLSeparatorWord {
public:
    static std::optional<KBXMLSeparatorWord> initWithElement(const pugi::xml_node& element);
    std::string word() const;

private:
    explicit KBXMLSeparatorWord(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};

// The words of one separator type, an `s` element.
class KBXMLTypedSeparator {
public:
    static std::optional<KBXMLTypedSeparator> initWithElement(const pugi::xml_node& element);
    std::optional<std::string> separatorType() const;
    void iterateSeparatorWords(const std::function<void(const KBXMLSeparatorWord&)>& action) const;

private:
    explicit KBXMLTypedSeparator(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};

// The words of one domain, a `d` element of `separators`; the domain may be none.
class KBXMLDomainSeparator {
public:
    static std::optional<KBXMLDomainSeparator> initWithElement(const pugi::xml_node& element);
    DomainIdentifierPtr domainIdentifier() const;  // `v`, else `vId`
    void iterateTypedSeparators(const std::function<void(const KBXMLTypedSeparator&)>& action) const;

private:
    explicit KBXMLDomainSeparator(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};

// The `separators` section.
class KBXMLSeparators {
public:
    static std::optional<KBXMLSeparators> initWithElement(const pugi::xml_node& element);
    void iterateDomainSeparators(const std::function<void(const KBXMLDomainSeparator&)>& action) const;

private:
    explicit KBXMLSeparators(pugi::xml_node element) : m_element(element) {}
    pugi::xml_node m_element;
};
