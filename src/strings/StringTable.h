#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The mechanism every string table ("...Localizable" class) shares. A table is
// a class without state whose static functions answer one text each; the
// table's name is the class name, and each entry is a key with its English
// default. Translations are strings files named after the table among the
// main bundle's resources ("<table>.strings", looked up through the bundle's
// localization folders), stored as property-list dictionaries, the form the
// build compiles strings files to. Nothing is cached: every call looks its
// entry up.
class StringTable {
public:
    // The text of `key` in `table`, or `englishDefault` when there is no
    // translation file, no such key or the value is not a text. The comment is
    // the translator's note; it never reaches the user.
    static std::string localizedString(std::string_view table, std::string_view key, std::string_view englishDefault,
                                       std::string_view comment = {});

    using FormatArgument = std::variant<std::string, int64_t, uint64_t>;

    // Fills a looked-up format: "%@" takes a text, "%d", "%i", "%ld", "%lld"
    // a signed count, "%u", "%lu", "%llu" an unsigned count, each in turn;
    // "%1$@", "%2$d" ... take an argument by position, so one argument can
    // appear several times; "%%" is one "%". Inserted texts are never read as
    // formats. A placeholder without its argument, or of a kind not listed
    // here, is kept as written.
    static std::string format(std::string_view format, const std::vector<FormatArgument>& arguments);
};
