#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include <pugixml.hpp>

#include "knowledge/KBXMLCustomDomains.h"
#include "knowledge/KBXMLCustomScripts.h"
#include "knowledge/KBXMLDomainGroups.h"
#include "knowledge/KBXMLDomains.h"
#include "knowledge/KBXMLRules.h"
#include "knowledge/KBXMLSeparators.h"
#include "knowledge/KBXMLSystemSkipList.h"

// The parsed knowledge-base document. It owns the tree; every element object
// refers into it and is valid only while the document lives. Used by one
// thread at a time.
class KBXMLDocument {
public:
    // A document, or nothing when the bytes do not parse, have no root
    // element or the root is not `base`. The bytes are copied.
    //
    // The grammar nests a handful of elements deep; readers of nested rules
    // recurse once per level, so a document nested deeper than this is
    // refused like one that does not parse.
    static constexpr size_t kMaximumElementDepth = 64;
    static std::unique_ptr<KBXMLDocument> initWithData(std::string_view bytes);

    // The root's `version` attribute: the version the publisher signed with
    // the file, a decimal number above zero; nothing when missing or not one.
    std::optional<int64_t> version() const;

    // Each section is the root's first child of its tag, or none. A section,
    // once made, is kept and returned again; a missing one is looked up again.
    const KBXMLRules* rules() const;
    const KBXMLSeparators* separators() const;
    const KBXMLDomains* domains() const;
    const KBXMLDomainGroups* domainGroups() const;
    const KBXMLCustomDomains* customDomains() const;
    const KBXMLCustomScripts* customScripts() const;
    const KBXMLSystemSkipList* systemSkipList() const;

    KBXMLDocument(const KBXMLDocument&) = delete;
    KBXMLDocument& operator=(const KBXMLDocument&) = delete;

private:
    KBXMLDocument() = default;
    template <class Section>
    const Section* section(std::optional<Section>& slot, std::string_view tag) const;

    pugi::xml_document m_document;
    pugi::xml_node m_root;
    mutable std::optional<KBXMLRules> m_rules;
    mutable std::optional<KBXMLSeparators> m_separators;
    mutable std::optional<KBXMLDomains> m_domains;
    mutable std::optional<KBXMLDomainGroups> m_domainGroups;
    mutable std::optional<KBXMLCustomDomains> m_customDomains;
    mutable std::optional<KBXMLCustomScripts> m_customScripts;
    mutable std::optional<KBXMLSystemSkipList> m_systemSkipList;
};
