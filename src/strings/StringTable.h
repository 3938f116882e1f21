#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The mechanism every string table ("...Localizable" class) shares. A table is
// a class without state whose static functions answer one text each; the
// table's name is the class name, and each entry is a key with its English
// default. The table classes are written by the build from the data files of
// resources/strings, which also compile one strings file per language and
// table ("<language>.lproj/<table>.strings", a property-list dictionary) into
// the bundles. Lookups go through the main bundle's localization folders in
// the user's order of languages (platform::Bundle::preferredLocalizations).
// Nothing is cached: every call looks its entry up.
class StringTable {
public:
    // What a formatting entry passes, in call order.
    enum class ArgumentKind { text, signedCount, unsignedCount };
    using FormatArgument = std::variant<std::string, int64_t, uint64_t>;

    // The text of `key` in `table`, or `englishDefault` when there is no
    // translation file, no such key or the value is not a text. The comment is
    // the translator's note; it never reaches the user.
    static std::string localizedString(std::string_view table, std::string_view key, std::string_view englishDefault,
                                       std::string_view comment = {});

    // A formatting entry: looks the format up as localizedString does and
    // fills it with `arguments`. A translation that places an argument the
    // entry does not pass, or one of the wrong kind, is not used: the English
    // default is. With `withUserLocale` the counts are written in the user's
    // locale (digit grouping); otherwise as plain digits.
    static std::string localizedFormat(std::string_view table, std::string_view key, std::string_view englishDefault,
                                       const std::vector<FormatArgument>& arguments, bool withUserLocale = true,
                                       std::string_view comment = {});

    // Fills a format: "%@" takes a text; "%d", "%i", "%ld", "%lld", "%zd" a
    // count written as signed, "%u", "%lu", "%llu", "%zu" one written as
    // unsigned, each in turn; "%1$@", "%2$d" ... take an argument by position,
    // so one argument can appear several times; "%%" is one "%". Extra
    // arguments are ignored, and inserted texts are never read as formats. A
    // placeholder without its argument, or of a kind not listed here, is kept
    // as written. `numberLocale` (an ICU locale name such as "de_DE") writes
    // counts with that locale's digit grouping; empty writes plain digits.
    static std::string format(std::string_view format, const std::vector<FormatArgument>& arguments,
                              std::string_view numberLocale = {});

    // True when every placeholder of `format` is one that format() fills and
    // names an argument of `kinds` of its kind ("%@" a text, the integer
    // conversions a count). Formats may leave arguments out.
    static bool placeholdersFit(std::string_view format, const std::vector<ArgumentKind>& kinds);

    // The user's locale for numbers, from LC_ALL, LC_NUMERIC or LANG (the
    // first that is set), without codeset or modifier; empty for "C", "POSIX"
    // or nothing set.
    static std::string userLocale();

    // A count as a number formatter without style writes it in the user's
    // locale: the locale's digits, no grouping.
    static std::string localizedCount(int64_t value);

    // An amount of a unit as the user's locale writes it through ICU's unit
    // formatter: `unit` is an ICU unit identifier ("megabyte", "gigabyte",
    // "day", "week", "month", "year"), `wide` the full unit names ("2 weeks")
    // rather than the short ones ("2 wks", "1 MB"). Without a user locale,
    // English.
    static std::string localizedMeasure(int64_t value, std::string_view unit, bool wide);
};
