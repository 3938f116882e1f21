/*
 * Validates, repairs and escapes UTF-8, folds and compares ASCII case, compares texts with numeric
 * runs, and formats byte counts and dates. One shared decoder, utf8SequenceLength, gives the
 * length of the well-formed sequence at a position, or 0. The validator, the U+FFFD replacer and
 * the terminal escaper all walk the text by it, so all three agree on which bytes are invalid. The
 * formatters keep no state beyond constant tables.
 */
#include "platform/Text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>

namespace platform {

namespace {

// Length of the well-formed UTF-8 sequence at s[i], or 0 when the byte there
// does not start one.
size_t utf8SequenceLength(std::string_view s, size_t i) {
    // Reads past the end yield 0, which no lead or continuation byte matches, so a sequence cut
    // short at the end of the text gives 0 rather than a read out of bounds; cont also checks the
    // index itself.
    const auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    const unsigned c = byte(i);
    if (c < 0x80) return 1;
    const auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        const unsigned b = byte(k);
        return k < s.size() && b >= lo && b <= hi;
    };
    // C0 and C1 would be overlong two-byte forms of ASCII, so the two-byte range starts at C2.
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        // No overlong forms (E0 80..9F) and no surrogates (ED A0..BF).
        const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : 0xBF;
        // Example: E0 80 80 has lo A0 and its second byte 80 is below it, so the result is 0; E2
        // 82 AC gives 3.
        return cont(i + 1, lo, hi) && cont(i + 2) ? 3 : 0;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        // Nothing overlong (F0 80..8F) and nothing above U+10FFFF (F4 90..).
        const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
        return cont(i + 1, lo, hi) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    }
    // Lone continuation bytes (80..BF), C0, C1 and F5..FF start nothing.
    return 0;
}

}  // namespace

// Empty text is valid; the first byte that starts no well-formed sequence stops the walk.
bool isValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string replacingInvalidUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s, i);
        // Only the one byte is replaced and the walk resumes at the next byte, so a truncated E2
        // 82 at the end becomes two U+FFFD, one per byte.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(s.substr(i, n));
            i += n;
        }
    }
    return out;
}

std::string escapedForTerminal(std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(s.size());
    // Gives the four named escapes, else \xHH with lower-case digits; it serves ASCII controls,
    // the two bytes of a C1 control and single invalid bytes alike.
    auto escapeByte = [&](unsigned char c) {
        switch (c) {
        case '\\': out += "\\\\"; return;
        case '\n': out += "\\n"; return;
        case '\r': out += "\\r"; return;
        case '\t': out += "\\t"; return;
        default: out += {'\\', 'x', kHex[c >> 4], kHex[c & 0xF]};
        }
    };
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceLength(s, i);
        const auto first = static_cast<unsigned char>(s[i]);
        if (n == 0) {
            // Not part of a well-formed sequence: the byte itself, so that
            // two names differing only there never print the same line.
            escapeByte(first);
            ++i;
            continue;
        }
        // The backslash is escaped too, so every backslash in the output opens an escape and the
        // line decodes to one text.
        if (n == 1 && (first < 0x20 || first == 0x7F || first == '\\')) {
            escapeByte(first);
        } else if (n == 2 && first == 0xC2 && static_cast<unsigned char>(s[i + 1]) <= 0x9F) {
            // U+0080-U+009F (C2 80..9F): both bytes, as "\xc2\x9b", since
            // a lone "\x9b" is the invalid byte 9B.
            escapeByte(first);
            escapeByte(static_cast<unsigned char>(s[i + 1]));
        } else {
            // Everything else, including printable multi-byte characters, is copied unchanged.
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::string toLowerAscii(std::string_view s) {
    std::string out(s);
    // The unsigned char cast keeps bytes above 7F from reaching std::tolower as negative values,
    // which it does not accept.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool hasPrefixIgnoringCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsIgnoringCase(s.substr(0, prefix.size()), prefix);
}

bool hasSuffixIgnoringCase(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && equalsIgnoringCase(s.substr(s.size() - suffix.size()), suffix);
}

bool containsIgnoringCase(std::string_view s, std::string_view part) {
    auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
    // std::search returns begin for an empty part, but end when s is empty too, hence the
    // part.empty() test: "" also contains "".
    return std::search(s.begin(), s.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != s.end() ||
           part.empty();
}

// Walks both texts together: where both sides hold a digit, whole digit runs are compared at once,
// otherwise one byte each.
int compareNumeric(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Leading zeros are skipped, so "007" and "7" compare equal and the walk goes on after
            // both runs.
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') ++si;
            while (sj < b.size() && b[sj] == '0') ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && isDigit(a[ei])) ++ei;
            while (ej < b.size() && isDigit(b[ej])) ++ej;
            // Without leading zeros a longer run is the bigger number; runs of equal length
            // compare digit by digit, so "10" beats "9" by length and "12" beats "11" bytewise.
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj)); c != 0) return c < 0 ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        // Two different non-digits, or a digit against a non-digit, decide by unsigned byte value.
        if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

std::string formatByteCount(uint64_t bytes) {
    if (bytes == 0) return "Zero KB";
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    static const int kDigits[] = {0, 1, 2, 2, 2, 2};
    // Every size from 1000 up starts in KB; kDigits gives the decimals shown for each unit: none
    // for KB, one for MB, two above.
    double value = static_cast<double>(bytes) / 1000.0;
    int unit = 0;
    // Move up a unit when rounding would show 1000 of this one.
    while (unit < 5) {
        double scale = std::pow(10.0, kDigits[unit]);
        // Example: 999,500 bytes is 999.5 KB, which rounds to 1000 with no decimals, so it moves
        // on to 0.9995 MB, printed "1.0" and trimmed to "1 MB". Unit 5 (EB) is the last and is
        // taken whatever the value.
        if (std::round(value * scale) / scale < 1000.0) break;
        value /= 1000.0;
        ++unit;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", kDigits[unit], value);
    std::string text = buf;
    // Trailing zeros are trimmed only after a decimal point, so "100 KB" keeps its zeros while
    // "1.50 GB" becomes "1.5 GB".
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text + " " + kUnits[unit];
}

std::string formatMediumDate(TimePoint date) {
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // localtime_r fills this call's own tm rather than a shared one; tm_mon counts from 0 and
    // tm_year from 1900.
    std::time_t t = std::chrono::system_clock::to_time_t(date);
    std::tm tm{};
    localtime_r(&t, &tm);
    return std::string(kMonths[tm.tm_mon]) + " " + std::to_string(tm.tm_mday) + ", " + std::to_string(tm.tm_year + 1900);
}

}  // namespace platform
