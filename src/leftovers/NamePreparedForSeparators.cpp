/*
 * Builds the four forms of a name: the constructor composes the name, lower-cases the result,
 * splits that at every character outside the letter, mark and number categories, and joins the
 * parts back together, so each form comes from the one before it. The static helpers apply the
 * same composition, splitting and digit tests to single texts and words, and match edition and
 * suffix words against fixed lower-case lists.
 */
#include "leftovers/NamePreparedForSeparators.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <array>

#include "knowledge/CanonicalText.h"
#include "knowledge/UnicodeText.h"

namespace {

// Tests the general category mask, so letters, combining marks and numbers of any script count as
// alphanumeric, while '_', '-', '.' and spaces do not.
bool isAlphanumeric(UChar32 c) {
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

// Splits at every non-alphanumeric character, keeping empty parts.
std::vector<std::string> splitAtNonAlphanumerics(std::string_view text) {
    const std::u16string utf16 = UnicodeText::toUTF16(text);
    std::vector<std::string> parts;
    std::u16string current;
    int32_t i = 0;
    const int32_t length = int32_t(utf16.size());
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        // U16_NEXT moves i past one code point, two units for a surrogate pair, so start..i covers
        // exactly that character's units for the append below.
        U16_NEXT(utf16.data(), i, length, c);
        if (isAlphanumeric(c)) {
            current.append(utf16, size_t(start), size_t(i - start));
        } else {
            // Each separator closes the current part even when it is empty, so "a--b" gives "a",
            // "", "b". The push after the loop adds a trailing empty part for a name that ends in
            // a separator, and empty text gives one empty part.
            parts.push_back(UnicodeText::toUTF8(current));
            current.clear();
        }
    }
    parts.push_back(UnicodeText::toUTF8(current));
    return parts;
}

}  // namespace

NamePreparedForSeparators::NamePreparedForSeparators(std::string_view name)
    : m_originalName(canonicallyComposedText(name)),
      m_lowercaseName(UnicodeText::lowercased(m_originalName)),
      m_nameComponents(splitAtNonAlphanumerics(m_lowercaseName)) {
    // Joining the parts drops only the separators: "my-app 2" becomes "myapp2".
    for (const auto& component : m_nameComponents) m_alphanumericName += component;
}

std::string NamePreparedForSeparators::composedLowercase(std::string_view text) {
    return UnicodeText::lowercased(canonicallyComposedText(text));
}

std::string NamePreparedForSeparators::alphanumericOnly(std::string_view text) {
    std::string out;
    for (const auto& part : splitAtNonAlphanumerics(text)) out += part;
    return out;
}

bool NamePreparedForSeparators::isReliableComponent(std::string_view text) {
    const std::u16string utf16 = UnicodeText::toUTF16(text);
    // Counts UTF-16 units, so a character outside the Basic Multilingual Plane counts twice toward
    // the minimum of 3.
    if (utf16.size() < 3) return false;
    int32_t i = 0;
    const int32_t length = int32_t(utf16.size());
    while (i < length) {
        UChar32 c;
        U16_NEXT(utf16.data(), i, length, c);
        // A single non-digit character is enough to return true; only texts made entirely of
        // decimal digits reach the false below.
        if (u_charType(c) != U_DECIMAL_DIGIT_NUMBER) return true;
    }
    return false;
}

namespace {

bool isDigits(std::string_view word) {
    // Only ASCII '0' to '9' count, and an empty word is never digits.
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool NamePreparedForSeparators::isEditionWord(std::string_view word) {
    static constexpr std::array<std::string_view, 7> kEditions{"insiders", "insider", "beta",  "preview",
                                                               "nightly",  "canary",  "dev"};
    // Bare numbers such as "2" or "2019" count as edition words.
    if (isDigits(word)) return true;
    // A version letter with its number: "v2", "r15".
    if (word.size() >= 2 && (word[0] == 'v' || word[0] == 'r') && isDigits(word.substr(1))) return true;
    // Exact match only, so "betas" and "Beta" are not found; callers must pass lower-case words.
    return std::find(kEditions.begin(), kEditions.end(), word) != kEditions.end();
}

bool NamePreparedForSeparators::isGluedSuffixWord(std::string_view word) {
    static constexpr std::array<std::string_view, 44> kSuffixes{
        "pc",        "mac",       "macos",     "osx",       "win",       "app",       "desktop",   "helper",
        "helpers",   "agent",     "launcher",  "updater",   "update",    "updates",   "daemon",    "service",
        "services",  "installer", "uninstaller", "setup",   "plugin",    "plugins",   "plug",      "in",
        "extension", "extensions", "debug",    "log",       "logs",      "data",      "config",    "settings",
        "prefs",     "cache",     "caches",    "support",   "backup",    "backups",   "crash",     "reporter",
        "gui",       "cli",       "login",     "loginitem"};
    // A version number glued to a name, as in "app2" giving "2", is accepted just like the listed
    // words.
    if (isDigits(word)) return true;
    return std::find(kSuffixes.begin(), kSuffixes.end(), word) != kSuffixes.end();
}
