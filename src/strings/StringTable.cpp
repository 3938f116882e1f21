#include "strings/StringTable.h"

#include <optional>

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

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

std::string argumentText(const StringTable::FormatArgument& argument, char conversion) {
    const bool wantsText = conversion == '@';
    if (const auto* text = std::get_if<std::string>(&argument)) return wantsText ? *text : std::string();
    if (wantsText) return {};
    if (const auto* value = std::get_if<int64_t>(&argument)) {
        if (conversion == 'd' || conversion == 'i') return std::to_string(*value);
        return std::to_string(static_cast<uint64_t>(*value));
    }
    const uint64_t value = std::get<uint64_t>(argument);
    if (conversion == 'd' || conversion == 'i') return std::to_string(static_cast<int64_t>(value));
    return std::to_string(value);
}

bool argumentMatches(const StringTable::FormatArgument& argument, char conversion) {
    const bool isText = std::holds_alternative<std::string>(argument);
    return conversion == '@' ? isText : !isText;
}

}  // namespace

std::string StringTable::format(std::string_view format, const std::vector<FormatArgument>& arguments) {
    std::string out;
    out.reserve(format.size());
    size_t nextArgument = 0;
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[n$][l|ll]conversion
        size_t j = i + 1;
        std::optional<size_t> position;
        size_t digitsEnd = j;
        while (digitsEnd < format.size() && format[digitsEnd] >= '0' && format[digitsEnd] <= '9') ++digitsEnd;
        if (digitsEnd > j && digitsEnd < format.size() && format[digitsEnd] == '$') {
            size_t n = 0;
            for (size_t k = j; k < digitsEnd; ++k) n = n * 10 + size_t(format[k] - '0');
            if (n > 0) position = n - 1;
            j = digitsEnd + 1;
        }
        size_t lengthModifiers = 0;
        while (j < format.size() && format[j] == 'l' && lengthModifiers < 2) {
            ++j;
            ++lengthModifiers;
        }
        if (j >= format.size()) {
            out.append(format.substr(i));
            break;
        }
        const char conversion = format[j];
        const bool known = (conversion == '@' && lengthModifiers == 0) || conversion == 'd' || conversion == 'i' ||
                           conversion == 'u';
        const size_t index = position ? *position : nextArgument;
        if (!known || (digitsEnd > i + 1 && !position) || index >= arguments.size() ||
            !argumentMatches(arguments[index], conversion)) {
            out.append(format.substr(i, j + 1 - i));
        } else {
            out += argumentText(arguments[index], conversion);
        }
        if (!position) ++nextArgument;
        i = j + 1;
    }
    return out;
}
