#include "knowledge/KBXMLDocument.h"

#include "knowledge/KBXMLCommon.h"

std::unique_ptr<KBXMLDocument> KBXMLDocument::initWithData(std::string_view bytes) {
    std::unique_ptr<KBXMLDocument> document(new KBXMLDocument());
    // Values are kept exactly as written: no reference decoding, no attribute
    // white-space conversion; CDATA is kept, comments and processing
    // instructions are dropped; line ends are normalised as XML requires.
    constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_eol | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result result =
        document->m_document.load_buffer(bytes.data(), bytes.size(), kOptions, pugi::encoding_auto);
    if (!result) return nullptr;
    document->m_root = document->m_document.document_element();
    if (!document->m_root || std::string_view(document->m_root.name()) != "base") return nullptr;
    return document;
}

template <class Section>
const Section* KBXMLDocument::section(std::optional<Section>& slot, std::string_view tag) const {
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
