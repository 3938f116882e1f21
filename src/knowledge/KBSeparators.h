#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "knowledge/KBSeparator.h"

class KBXMLSeparators;

// The four name separators of the knowledge base; they always exist, empty
// when the document lists no words for them.
class KBSeparators {
public:
    static constexpr std::string_view kOriginalName = "originalName";
    static constexpr std::string_view kLowercaseName = "lowercaseName";
    static constexpr std::string_view kAlphanumericName = "alphanumericName";
    static constexpr std::string_view kNameComponent = "nameComponent";

    // Fills the separators from the section (none: four empty ones). Words of
    // an `s` whose type is not one of the four are skipped.
    explicit KBSeparators(const KBXMLSeparators* element);

    // The separator of the type; with createIfNeed a missing one is made and entered.
    KBSeparator* separatorWithTypeCreateIfNeed(std::string_view type, bool createIfNeed);

    const std::map<std::string, std::shared_ptr<KBSeparator>, std::less<>>& separators() const { return m_separators; }
    const KBSeparator& originalNameSeparator() const { return *m_originalNameSeparator; }
    const KBSeparator& lowercaseNameSeparator() const { return *m_lowercaseNameSeparator; }
    const KBSeparator& alphanumericNameSeparator() const { return *m_alphanumericNameSeparator; }
    const KBSeparator& nameComponentSeparator() const { return *m_nameComponentSeparator; }

private:
    std::map<std::string, std::shared_ptr<KBSeparator>, std::less<>> m_separators;
    KBSeparator* m_originalNameSeparator = nullptr;
    KBSeparator* m_lowercaseNameSeparator = nullptr;
    KBSeparator* m_alphanumericNameSeparator = nullptr;
    KBSeparator* m_nameComponentSeparator = nullptr;
};
