#pragma once

#include <string>
#include <string_view>
#include <vector>

// A name in the four forms the name separation indexes and looks up. Names
// are taken in their composed (NFC) form first, so that the composed and the
// decomposed spelling of one name are the same name.
class NamePreparedForSeparators {
public:
    // initWithName:
    explicit NamePreparedForSeparators(std::string_view name);

    // The name as given (composed).
    const std::string& originalName() const { return m_originalName; }
    // Full Unicode lower-case mapping.
    const std::string& lowercaseName() const { return m_lowercaseName; }
    // The lower-case name split at every character that is not a letter, a
    // mark or a number; empty parts between adjacent separators are kept.
    const std::vector<std::string>& nameComponents() const { return m_nameComponents; }
    // The components joined with nothing between them.
    const std::string& alphanumericName() const { return m_alphanumericName; }

    // Composed and lower-cased: the form names take as keys of the domain tree
    // and of the name dictionaries.
    static std::string composedLowercase(std::string_view text);
    // The text without its characters that are not letters, marks or numbers.
    static std::string alphanumericOnly(std::string_view text);
    // At least 3 characters (UTF-16 units) and one that is not a decimal
    // digit: "app" and "x64" are reliable, "ab" and "2019" are not.
    static bool isReliableComponent(std::string_view text);
    // A lower-case word that tells an edition or a version of a product, not
    // the product: "insiders", "beta", "nightly", "2", "v3". Such a word never
    // names an application by itself.
    static bool isEditionWord(std::string_view word);
    // A lower-case word that an application's own files glue to its name:
    // a kind of helper ("helper", "agent", "updater", "uninstaller"), a
    // platform ("pc", "mac") or a kind of data ("data", "config"), or a
    // version number. Any other glued word makes another name ("ArcGIS").
    static bool isGluedSuffixWord(std::string_view word);

private:
    std::string m_originalName;
    std::string m_lowercaseName;
    std::vector<std::string> m_nameComponents;
    std::string m_alphanumericName;
};
