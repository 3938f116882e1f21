/*
 * Thin helpers over the standard string types and the platform text functions, each answering a
 * plain value or nothing.
 */
#include "foundation/StringUtils.h"

#include "platform/Text.h"

bool isInFolder(std::string_view path, std::string_view folder) {
    // For folder "/a": "/a/b" is inside, while "/ab" and "/a" are not.
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool hasCaseInsensitiveSuffix(std::string_view text, std::optional<std::string_view> suffix) {
    if (!suffix || suffix->empty()) return false;
    return platform::hasSuffixIgnoringCase(text, *suffix);
}

std::string stringByReplacingFirstOccuranceOfString(std::string_view text, std::string_view target,
                                                    std::string_view replacement) {
    std::string out(text);
    // An empty target would match at 0 and put the replacement before the text, so the text comes
    // back unchanged instead.
    if (target.empty()) return out;
    size_t at = out.find(target);
    if (at != std::string::npos) out.replace(at, target.size(), replacement);
    return out;
}

std::optional<std::string> asString(const platform::PlistValue* value) {
    if (!value || !value->asString()) return std::nullopt;
    return *value->asString();
}

std::optional<std::string> asString(const std::any& value) {
    // Only a held std::string matches; a held const char* gives nothing.
    if (auto s = std::any_cast<std::string>(&value)) return *s;
    return std::nullopt;
}

std::string convertToStringFromFileSize(uint64_t bytes) { return platform::formatByteCount(bytes); }
