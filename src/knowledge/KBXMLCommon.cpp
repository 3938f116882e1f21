/*
 * Reads values out of parsed knowledge-base elements. It fetches attributes by linear scan,
 * concatenates direct text, finds child elements by tag, parses clamped integers, resolves domain
 * attributes into identifiers through the shared builder and maps group names to numeric group
 * types. Missing values turn into none, an empty node or -1 instead of failing.
 */
#include "knowledge/KBXMLCommon.h"

#include <array>
#include <limits>
#include <utility>

#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainIdentifierBuilder.h"

namespace {
// Group values of the document and their group types, by index.
constexpr std::array<std::string_view, 18> kGroupValues = {
    "binaries", "preference-panes", "kernel-extensions", "application-support", "plugins", "shared",
    "library",  "growl",            "caches",            "containers",          "preferences", "logs",
    "cookies",  "crash-reports",    "login-items",       "dock-icon",           "desktop-alias", "broken-alias",
};
}  // namespace

// An empty bundle attribute counts as absent and falls through to the unique-identifier attribute.
DomainIdentifierPtr KBXMLCommon::getDomainIdentifierFromElement(const pugi::xml_node& element,
                                                                std::optional<std::string_view> domainAttributeName,
                                                                std::string_view domainIdentifierAttributeName) {
    if (domainAttributeName) {
        const auto bundleId = attribute(element, *domainAttributeName);
        if (bundleId && !bundleId->empty()) return DomainBundleIdentifier::initWithBundleId(*bundleId);
    }
    const auto uniqueIdentifier = attribute(element, domainIdentifierAttributeName);
    if (!uniqueIdentifier) return nullptr;
    // An unreadable unique identifier also yields nothing, through the builder.
    return DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(std::string_view(*uniqueIdentifier));
}

DomainIdentifierPtr KBXMLCommon::getDomainIdentifierFromElement(const pugi::xml_node& element,
                                                                std::string_view domainIdentifierAttributeName) {
    return getDomainIdentifierFromElement(element, std::nullopt, domainIdentifierAttributeName);
}

// The index in kGroupValues is the type, so "caches" gives 8 and "broken-alias" gives 17. Matching
// is exact and case-sensitive.
int32_t KBXMLCommon::convertToAppDependencyGroupFromGroupValue(std::optional<std::string_view> groupValue) {
    if (!groupValue) return -1;
    for (size_t i = 0; i < kGroupValues.size(); ++i)
        if (kGroupValues[i] == *groupValue) return int32_t(i);
    return -1;
}

// The first attribute with the name wins when the name is repeated.
std::optional<std::string> KBXMLCommon::attribute(const pugi::xml_node& element, std::string_view name) {
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute())
        if (name == a.name()) return std::string(a.value());
    return std::nullopt;
}

// Only direct text children count, so the text of <a>x<b>y</b>z</a> is "xz".
std::string KBXMLCommon::text(const pugi::xml_node& element) {
    std::string out;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        const auto type = child.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata) out += child.value();
    }
    return out;
}

// An empty pugi node tests false, so callers can check the result directly.
pugi::xml_node KBXMLCommon::firstChild(const pugi::xml_node& element, std::string_view tag) {
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
        if (hasTag(child, tag)) return child;
    return {};
}

bool KBXMLCommon::hasTag(const pugi::xml_node& element, std::string_view tag) {
    return element.type() == pugi::node_element && tag == element.name();
}

int32_t KBXMLCommon::integerValue(std::string_view text) {
    size_t i = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    // One past the int32 maximum lets a negative value reach exactly the int32 minimum.
    constexpr int64_t kLimit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Clamping at every digit keeps long digit runs from overflowing int64. For example
        // "99999999999" stops at 2147483648 and then returns 2147483647, and "-99999999999" gives
        // -2147483648.
        value = std::min<int64_t>(value * 10 + (text[i] - '0'), kLimit);
        ++i;
    }
    if (negative) value = -value;
    // Inputs with no digits, such as "", "+" or "abc", end up 0 here.
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

int32_t KBXMLCommon::integerAttribute(const pugi::xml_node& element, std::string_view name) {
    const auto value = attribute(element, name);
    // A written "-1" also reads as -1, and an attribute written empty reads as 0.
    return value ? integerValue(*value) : -1;
}
