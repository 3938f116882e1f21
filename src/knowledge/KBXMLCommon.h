#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "knowledge/DomainIdentifier.h"

// Shared reading rules of the knowledge-base document. Values are used as
// written: references are not decoded, CDATA gives its content verbatim and
// comments are skipped (the document is parsed with those options).
class KBXMLCommon {
public:
    // The domain an element names: a non-empty bundle-identifier attribute
    // makes a bundle domain; otherwise the unique-identifier attribute, when
    // present, is restored; otherwise none.
    static DomainIdentifierPtr getDomainIdentifierFromElement(const pugi::xml_node& element,
                                                              std::optional<std::string_view> domainAttributeName,
                                                              std::string_view domainIdentifierAttributeName);
    static DomainIdentifierPtr getDomainIdentifierFromElement(const pugi::xml_node& element,
                                                              std::string_view domainIdentifierAttributeName);

    // The group type (APP_DEPENDENCY_GROUP_TYPE) of a group value; -1 when unknown.
    static int32_t convertToAppDependencyGroupFromGroupValue(std::optional<std::string_view> groupValue);

    // An attribute as written; none when absent, empty text when written empty.
    static std::optional<std::string> attribute(const pugi::xml_node& element, std::string_view name);
    // The element's own text and CDATA content in order; empty without text.
    static std::string text(const pugi::xml_node& element);
    // The first child element with the tag, or an empty node.
    static pugi::xml_node firstChild(const pugi::xml_node& element, std::string_view tag);
    static bool hasTag(const pugi::xml_node& element, std::string_view tag);

    // Decimal reading: leading white space and a sign allowed, stops at the
    // first non-digit, no digits read 0; clamped to the 32-bit range.
    static int32_t integerValue(std::string_view text);
    // An integer attribute, -1 when absent.
    static int32_t integerAttribute(const pugi::xml_node& element, std::string_view name);

    // Makes the child class from each child in document order and calls the
    // action for every child that yields one; other children are skipped.
    template <class Child>
    static void iterateChildren(const pugi::xml_node& element, const std::function<void(const Child&)>& action) {
        if (!action) return;
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
            if (auto object = Child::initWithElement(child)) action(*object);
    }
};
