/*
 * Builds the four standard separators before reading anything, so their pointer members are set
 * even without a section. It then walks each domain separator, each typed separator and each word,
 * adding one record per word. A record gets that domain entry's domain, which may be none and then
 * marks the word excluded.
 */
#include "knowledge/KBSeparators.h"

#include "knowledge/KBXMLSeparators.h"

KBSeparators::KBSeparators(const KBXMLSeparators* element) {
    m_originalNameSeparator = separatorWithTypeCreateIfNeed(kOriginalName, true);
    m_lowercaseNameSeparator = separatorWithTypeCreateIfNeed(kLowercaseName, true);
    m_alphanumericNameSeparator = separatorWithTypeCreateIfNeed(kAlphanumericName, true);
    m_nameComponentSeparator = separatorWithTypeCreateIfNeed(kNameComponent, true);
    if (!element) return;
    element->iterateDomainSeparators([this](const KBXMLDomainSeparator& domainSeparator) {
        // The domain is read once per domain entry and shared by every word under it.
        const DomainIdentifierPtr domain = domainSeparator.domainIdentifier();
        domainSeparator.iterateTypedSeparators([&](const KBXMLTypedSeparator& typed) {
            const auto type = typed.separatorType();
            // Lookup without creation means a type other than the four already entered is skipped
            // along with its words, and a missing type attribute is skipped too.
            KBSeparator* separator = type ? separatorWithTypeCreateIfNeed(*type, false) : nullptr;
            if (!separator) return;
            typed.iterateSeparatorWords([&](const KBXMLSeparatorWord& word) {
                separator->addRecord(std::make_shared<KBSeparatorRecord>(domain, word.word()));
            });
        });
    });
}

// The map's transparent comparator finds a string_view key without copying it. The returned raw
// pointer stays valid while the map holds its shared_ptr.
KBSeparator* KBSeparators::separatorWithTypeCreateIfNeed(std::string_view type, bool createIfNeed) {
    if (auto it = m_separators.find(type); it != m_separators.end()) return it->second.get();
    if (!createIfNeed) return nullptr;
    auto separator = std::make_shared<KBSeparator>(std::string(type));
    KBSeparator* raw = separator.get();
    m_separators.emplace(std::string(type), std::move(separator));
    return raw;
}
