#pragma once

#include <optional>
#include <string>
#include <string_view>

// Unicode text operations the knowledge base relies on, independent of the
// user's locale. Texts are UTF-8; malformed sequences read as U+FFFD.
class UnicodeText {
public:
    static std::u16string toUTF16(std::string_view utf8);
    static std::string toUTF8(std::u16string_view utf16);

    // The default Unicode lower-case mapping of every character.
    static std::string lowercased(std::string_view text);
    // Equal under full Unicode case folding ("STRASSE" and "straße" are).
    static bool equalsCaseFolded(std::string_view a, std::string_view b);

    // Literal, case-insensitive search (full case folding) of `needle` in
    // `haystack` from the UTF-16 index `start`. No match for an empty needle
    // or a start at or past the end.
    static bool containsCaseInsensitive(std::u16string_view haystack, std::u16string_view needle, size_t start);
    // The text with its case folded (the default folding), as the search above compares.
    static std::u16string foldedCase(std::u16string_view text);
};
