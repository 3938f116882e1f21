/*
 * Looks texts up in per-table strings files of the main bundle and fills their printf-style
 * placeholders itself. localizedFormat joins the two steps: it fetches a translation and uses
 * placeholdersFit to check every placeholder against the passed arguments. On a mismatch it falls
 * back to the English default, then runs format. format and placeholdersFit share
 * readPlaceholder's parsing and argument counting, so what one accepts the other fills. Numbers go
 * through ICU with a locale taken from the environment by userLocale.
 */
#include "strings/StringTable.h"

#include <unicode/locid.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

#include <cstdlib>
#include <optional>

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

// An empty table name never searches the bundle, and the comment argument is never read.
std::string StringTable::localizedString(std::string_view table, std::string_view key,
                                         std::string_view englishDefault, std::string_view /*comment*/) {
    auto bundle = platform::Bundle::mainBundle();
    if (bundle && !table.empty()) {
        if (auto path = bundle->pathForResource(table, "strings")) {
            if (auto dict = platform::readPropertyListDictionary(*path)) {
                if (auto text = platform::plistString(*dict, key)) return *text;
            }
        }
    }
    return std::string(englishDefault);
}

namespace {

using Kind = StringTable::ArgumentKind;

// One "%..." of a format, from `begin` to just after its conversion.
struct Placeholder {
    size_t end = 0;
    bool percentSign = false;      // "%%"
    bool known = false;            // a conversion format() fills
    std::optional<size_t> position;  // 0-based, from "%n$"
    char conversion = 0;
};

// Reads the placeholder that starts at format[begin] == '%':
// %% | %[n$][l|ll|z]conversion, where conversion is @ (no length), d, i or u.
Placeholder readPlaceholder(std::string_view format, size_t begin) {
    // In "%2$lld", the digit 2 and the '$' give position 1, the two l's are length modifiers and d
    // is known, so end lands just after d.
    Placeholder p;
    size_t j = begin + 1;
    if (j < format.size() && format[j] == '%') {
        p.percentSign = true;
        p.end = j + 1;
        return p;
    }
    size_t digitsEnd = j;
    while (digitsEnd < format.size() && format[digitsEnd] >= '0' && format[digitsEnd] <= '9') ++digitsEnd;
    bool badPosition = false;
    if (digitsEnd > j) {
        // More than six digits before '$' is not taken as a position, which keeps n small. Since
        // positions are 1-based, "%0$" also marks the placeholder unknown.
        if (digitsEnd < format.size() && format[digitsEnd] == '$' && digitsEnd - j <= 6) {
            size_t n = 0;
            for (size_t k = j; k < digitsEnd; ++k) n = n * 10 + size_t(format[k] - '0');
            if (n > 0) p.position = n - 1;
            else badPosition = true;
            j = digitsEnd + 1;
        } else {
            badPosition = true;  // a width, or an over-long position
            j = digitsEnd;
        }
    }
    size_t lengthModifiers = 0;
    if (j < format.size() && format[j] == 'z') {
        ++j;
        lengthModifiers = 1;
    } else {
        // At most two l's are taken. In "%llld" the third l becomes the conversion, which is
        // unknown, so the whole placeholder is kept as written.
        while (j < format.size() && format[j] == 'l' && lengthModifiers < 2) {
            ++j;
            ++lengthModifiers;
        }
    }
    // A '%' at the end, or one cut off inside its modifiers, ends at the format's end with known
    // false.
    if (j >= format.size()) {
        p.end = format.size();
        return p;
    }
    p.conversion = format[j];
    p.end = j + 1;
    // %@ accepts no length modifier, while d, i and u accept none, l, ll or z.
    p.known = !badPosition && ((p.conversion == '@' && lengthModifiers == 0) || p.conversion == 'd' ||
                               p.conversion == 'i' || p.conversion == 'u');
    return p;
}

// A text must meet %@ and a count may meet any integer conversion, so signed and unsigned counts
// are interchangeable here.
bool kindFits(Kind kind, char conversion) { return (conversion == '@') == (kind == Kind::text); }

Kind kindOf(const StringTable::FormatArgument& argument) {
    if (std::holds_alternative<std::string>(argument)) return Kind::text;
    if (std::holds_alternative<int64_t>(argument)) return Kind::signedCount;
    return Kind::unsignedCount;
}

// Formats from the decimal string. With asUnsigned the value is read as uint64_t, so -1 under %u
// prints 18446744073709551615. With "de_DE", 1234567 becomes "1.234.567", and any ICU error keeps
// the plain digits.
std::string digits(int64_t value, bool asUnsigned, std::string_view locale) {
    std::string plain = asUnsigned ? std::to_string(static_cast<uint64_t>(value)) : std::to_string(value);
    if (locale.empty()) return plain;
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(std::string(locale).c_str()));
    icu::UnicodeString text = formatter.formatDecimal(icu::StringPiece(plain), status).toString(status);
    if (U_FAILURE(status)) return plain;
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string argumentText(const StringTable::FormatArgument& argument, char conversion, std::string_view locale) {
    if (const auto* text = std::get_if<std::string>(&argument)) return *text;
    const bool asUnsigned = conversion == 'u';
    if (const auto* value = std::get_if<int64_t>(&argument)) return digits(*value, asUnsigned, locale);
    return digits(static_cast<int64_t>(std::get<uint64_t>(argument)), asUnsigned, locale);
}

// "de_DE.UTF-8@euro" becomes "de_DE", and a name without '.' or '@' is kept whole.
std::string stripLocaleName(std::string name) { return name.substr(0, name.find_first_of(".@")); }

}  // namespace

std::string StringTable::format(std::string_view format, const std::vector<FormatArgument>& arguments,
                                std::string_view numberLocale) {
    std::string out;
    out.reserve(format.size());
    size_t nextArgument = 0;
    size_t i = 0;
    while (i < format.size()) {
        const size_t percent = format.find('%', i);
        if (percent == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        out.append(format.substr(i, percent - i));
        const Placeholder p = readPlaceholder(format, percent);
        if (p.percentSign) {
            out += '%';
        } else {
            // Positional placeholders do not advance the running counter, so "%2$@ and %1$@, %@"
            // with ("x", "y") gives "y and x, x".
            const size_t index = p.position ? *p.position : nextArgument;
            if (p.known && index < arguments.size() && kindFits(kindOf(arguments[index]), p.conversion))
                out += argumentText(arguments[index], p.conversion, numberLocale);
            else
                out.append(format.substr(percent, p.end - percent));
            // A sequential placeholder that was left unfilled still uses up its slot, which keeps
            // later ones aligned.
            if (!p.position) ++nextArgument;
        }
        i = p.end;
    }
    return out;
}

// A trailing lone '%' parses as unknown and fails the check, while "%%" is skipped.
bool StringTable::placeholdersFit(std::string_view format, const std::vector<ArgumentKind>& kinds) {
    size_t nextArgument = 0;
    for (size_t i = format.find('%'); i != std::string_view::npos; i = format.find('%', i)) {
        const Placeholder p = readPlaceholder(format, i);
        i = p.end;
        if (p.percentSign) continue;
        if (!p.known) return false;
        const size_t index = p.position ? *p.position : nextArgument++;
        if (index >= kinds.size() || !kindFits(kinds[index], p.conversion)) return false;
    }
    return true;
}

std::string StringTable::localizedFormat(std::string_view table, std::string_view key,
                                         std::string_view englishDefault,
                                         const std::vector<FormatArgument>& arguments, bool withUserLocale,
                                         std::string_view comment) {
    std::string text = localizedString(table, key, englishDefault, comment);
    // Only a translation that differs from the English default is checked. The default itself is
    // used as given.
    if (text != englishDefault) {
        std::vector<ArgumentKind> kinds;
        kinds.reserve(arguments.size());
        for (const auto& argument : arguments) kinds.push_back(kindOf(argument));
        // A translation using "%2$d" when one argument is passed fails here, and the English text
        // is formatted instead.
        if (!placeholdersFit(text, kinds)) text = std::string(englishDefault);
    }
    return StringTable::format(text, arguments, withUserLocale ? userLocale() : std::string());
}

// Unlike format(), grouping is off, so under de_DE 12345 stays "12345". With no locale or on an
// ICU error, the result is std::to_string.
std::string StringTable::localizedCount(int64_t value) {
    const std::string locale = userLocale();
    if (locale.empty()) return std::to_string(value);
    UErrorCode status = U_ZERO_ERROR;
    auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(locale.c_str())).grouping(UNUM_GROUPING_OFF);
    icu::UnicodeString text = formatter.formatInt(value, status).toString(status);
    if (U_FAILURE(status)) return std::to_string(value);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::string StringTable::localizedMeasure(int64_t value, std::string_view unit, bool wide) {
    std::string locale = userLocale();
    if (locale.empty()) locale = "en";
    UErrorCode status = U_ZERO_ERROR;
    // A unit identifier ICU rejects gives the plain value, a blank and the identifier as passed,
    // such as "3 " followed by unit.
    const icu::MeasureUnit measureUnit = icu::MeasureUnit::forIdentifier(icu::StringPiece(unit.data(), int32_t(unit.size())), status);
    if (U_FAILURE(status)) return std::to_string(value) + " " + std::string(unit);
    auto formatter = icu::number::NumberFormatter::withLocale(icu::Locale(locale.c_str()))
                         .unit(measureUnit)
                         .unitWidth(wide ? UNUM_UNIT_WIDTH_FULL_NAME : UNUM_UNIT_WIDTH_SHORT);
    icu::UnicodeString text = formatter.formatInt(value, status).toString(status);
    if (U_FAILURE(status)) return std::to_string(value) + " " + std::string(unit);
    std::string out;
    text.toUTF8String(out);
    return out;
}

// The first variable that is set and non-empty decides, even when it is C or POSIX, so LC_ALL=C
// with LANG=de_DE still gives empty.
std::string StringTable::userLocale() {
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string locale = stripLocaleName(value);
        if (locale == "C" || locale == "POSIX") return {};
        return locale;
    }
    return {};
}
