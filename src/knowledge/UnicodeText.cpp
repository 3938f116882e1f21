/*
 * Converts between UTF-8 and UTF-16 with ICU and builds locale-independent lower-casing and case
 * folding on top of those conversions. `lowercased` takes a byte-only path for pure ASCII text.
 * Otherwise it goes UTF-8 → UTF-16 → `u_strToLower` → UTF-8. Folding, searching and comparing all
 * run through `icuTransform`, which guesses a buffer size, retries once with the size ICU asks
 * for, and returns the unchanged source on any other failure.
 */
#include "knowledge/UnicodeText.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace {
// Runs an ICU string function that fills a buffer, growing the buffer once
// when the first guess is too small.
template <class Fn>
std::u16string icuTransform(std::u16string_view source, Fn&& fn) {
    // The first guess is the source length plus 8 units. Full folding can lengthen text ("ß" folds
    // to "ss"), so a result longer than the guess takes the retry path below.
    std::u16string out(source.size() + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = fn(out.data(), int32_t(out.size()), &status);
    // On overflow ICU returns the length it needs. The buffer is resized to exactly that, and the
    // status is reset, because ICU functions return at once when the status already holds a
    // failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(size_t(length), u'\0');
        status = U_ZERO_ERROR;
        length = fn(out.data(), int32_t(out.size()), &status);
    }
    // On failure the caller gets the input unchanged rather than an empty or partial string.
    if (U_FAILURE(status)) return std::u16string(source);
    out.resize(size_t(length));
    return out;
}
}  // namespace

std::u16string UnicodeText::toUTF16(std::string_view utf8) {
    if (utf8.empty()) return {};
    std::u16string out(utf8.size(), u'\0');  // never more UTF-16 units than UTF-8 bytes
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    // Malformed sequences become U+FFFD instead of failing the conversion.
    u_strFromUTF8WithSub(out.data(), int32_t(out.size()), &length, utf8.data(), int32_t(utf8.size()), 0xFFFD,
                         nullptr, &status);
    // A real failure, such as an overflowing buffer, gives an empty string, which is
    // indistinguishable from converting empty input.
    if (U_FAILURE(status)) return {};
    out.resize(size_t(length));
    return out;
}

std::string UnicodeText::toUTF8(std::u16string_view utf16) {
    if (utf16.empty()) return {};
    // A UTF-16 unit needs at most 3 UTF-8 bytes. A surrogate pair is 2 units for 4 bytes, and a
    // lone surrogate is replaced by U+FFFD, which takes 3 bytes, so three bytes per unit always
    // suffices.
    std::string out(utf16.size() * 3, '\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), int32_t(out.size()), &length, utf16.data(), int32_t(utf16.size()), 0xFFFD,
                       nullptr, &status);
    if (U_FAILURE(status)) return {};
    out.resize(size_t(length));
    return out;
}

std::string UnicodeText::lowercased(std::string_view text) {
    bool ascii = true;
    // One byte at or above 0x80 sends the whole text through ICU.
    for (unsigned char c : text) {
        if (c >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string out(text);
        // For ASCII only 'A'–'Z' change, which is exactly the Unicode mapping for those
        // characters, so no conversion is needed.
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return out;
    }
    const std::u16string source = toUTF16(text);
    // The root locale ("") gives the default mapping, whatever the user's locale.
    return toUTF8(icuTransform(source, [&](UChar* dest, int32_t cap, UErrorCode* status) {
        return u_strToLower(dest, cap, source.data(), int32_t(source.size()), "", status);
    }));
}

std::u16string UnicodeText::foldedCase(std::u16string_view text) {
    return icuTransform(text, [&](UChar* dest, int32_t cap, UErrorCode* status) {
        return u_strFoldCase(dest, cap, text.data(), int32_t(text.size()), U_FOLD_CASE_DEFAULT, status);
    });
}

bool UnicodeText::containsCaseInsensitive(std::u16string_view haystack, std::u16string_view needle, size_t start) {
    if (needle.empty() || start >= haystack.size()) return false;
    // Both sides are folded separately and then searched as folded text. `start` counts units of
    // the original haystack, not of the folded one.
    return foldedCase(haystack.substr(start)).find(foldedCase(needle)) != std::u16string::npos;
}

bool UnicodeText::equalsCaseFolded(std::string_view a, std::string_view b) {
    // Byte-equal texts skip both conversions and both foldings.
    if (a == b) return true;
    auto fold = [](std::string_view text) {
        std::u16string source = toUTF16(text);
        return icuTransform(source, [&](char16_t* dest, int32_t capacity, UErrorCode* status) {
            return u_strFoldCase(dest, capacity, source.data(), int32_t(source.size()), U_FOLD_CASE_DEFAULT, status);
        });
    };
    return fold(a) == fold(b);
}
