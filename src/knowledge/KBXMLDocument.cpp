/*
 * Parses knowledge-base bytes into a pugixml tree and hands out its sections on demand.
 * initWithData parses the bytes, refuses a document that is nested too deep or whose root is not
 * `base`, and records the root. version reads the root's attribute. Each section accessor looks up
 * the root's first child of its tag and keeps the wrapper in a mutable slot, so later calls return
 * the same pointer.
 */
#include "knowledge/KBXMLDocument.h"

#include "knowledge/KBXMLCommon.h"

namespace {
// True when no element lies more than `limit` elements below the document.
// Walks the tree without recursion, so any depth can be measured.
bool isNestedAtMost(const pugi::xml_node& document, size_t limit) {
    // depth counts levels below the document, and the root element sits at 0; with a limit of 64,
    // an element at depth 64 is refused.
    size_t depth = 0;
    pugi::xml_node node = document.first_child();
    while (node) {
        if (node.type() == pugi::node_element && depth + 1 > limit) return false;
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            ++depth;
            continue;
        }
        // Climbs until it reaches a level that has a next sibling. Reaching the document ends the
        // walk, so the counter's last step up is never read.
        while (node && !node.next_sibling() && node != document) {
            node = node.parent();
            --depth;
        }
        if (!node || node == document) break;
        node = node.next_sibling();
    }
    return true;
}
}  // namespace

std::unique_ptr<KBXMLDocument> KBXMLDocument::initWithData(std::string_view bytes) {
    std::unique_ptr<KBXMLDocument> document(new KBXMLDocument());
    // Values are kept exactly as written: no reference decoding, no attribute
    // white-space conversion; CDATA is kept, comments and processing
    // instructions are dropped; line ends are normalised as XML requires.
    constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_eol | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result result =
        document->m_document.load_buffer(bytes.data(), bytes.size(), kOptions, pugi::encoding_auto);
    // The depth walk finishes before any section reader can recurse over the tree.
    if (!result || !isNestedAtMost(document->m_document, kMaximumElementDepth)) return nullptr;
    document->m_root = document->m_document.document_element();
    if (!document->m_root || std::string_view(document->m_root.name()) != "base") return nullptr;
    return document;
}

std::optional<int64_t> KBXMLDocument::version() const {
    const std::string_view text = m_root.attribute("version").value();
    // Allowing at most 18 digits keeps the value below the int64_t maximum: eighteen nines is
    // about 1e18, under 9.2e18, so the loop cannot overflow.
    if (text.empty() || text.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Rejects "0" and "000", which parse to zero.
    if (value <= 0) return std::nullopt;
    return value;
}

template <class Section>
const Section* KBXMLDocument::section(std::optional<Section>& slot, std::string_view tag) const {
    // Only an empty slot is filled, so a section is never replaced once made, and a pointer handed
    // out stays valid as long as the document lives.
    if (!slot) slot = Section::initWithElement(KBXMLCommon::firstChild(m_root, tag));
    return slot ? &*slot : nullptr;
}

const KBXMLRules* KBXMLDocument::rules() const { return section(m_rules, "rules"); }
const KBXMLSeparators* KBXMLDocument::separators() const { return section(m_separators, "separators"); }
const KBXMLDomains* KBXMLDocument::domains() const { return section(m_domains, "domains"); }
const KBXMLDomainGroups* KBXMLDocument::domainGroups() const { return section(m_domainGroups, "domainGroups"); }
const KBXMLCustomDomains* KBXMLDocument::customDomains() const { return section(m_customDomains, "CustomDomains"); }
const KBXMLCustomScripts* KBXMLDocument::customScripts() const { return section(m_customScripts, "customScripts"); }
const KBXMLSystemSkipList* KBXMLDocument::systemSkipList() const { return section(m_systemSkipList, "skipList"); }
