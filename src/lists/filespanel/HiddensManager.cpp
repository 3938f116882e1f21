/*
 * Answers two questions for the files panel. The first is whether Finder's preference file asks
 * for hidden files to be shown; it is read from disk on every call, and the value is converted by
 * its stored type. The second is whether a path's last component starts with a dot. There is no
 * state beyond the shared instance.
 */
#include "lists/filespanel/HiddensManager.h"

#include <cctype>

#include "foundation/FileManagerUtils.h"
#include "foundation/PathsGenerator.h"
#include "platform/PropertyList.h"

namespace {

// A text's Boolean value: "YES", "true" and numbers other than zero are
// true, the rest false.
bool textBoolValue(std::string_view text) {
    // Examples: "  yes" gives true, "-0007" gives true, "0" and "NO" give false, "0.5" gives false
    // because '.' follows the zeros, and an empty or all-blank text gives false.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i == text.size()) return false;
    const char first = text[i];
    if (first == 'Y' || first == 'y' || first == 'T' || first == 't') return true;
    // A single sign is skipped, so "+3" and "-3" both count as non-zero.
    if (first == '+' || first == '-') ++i;
    while (i < text.size() && text[i] == '0') ++i;
    return i < text.size() && text[i] >= '1' && text[i] <= '9';
}

}  // namespace

HiddensManager& HiddensManager::sharedManager() {
    // A function-local static is created on the first call and reused after that.
    static HiddensManager manager;
    return manager;
}

std::string HiddensManager::getFinderPlistPath() const {
    std::string home = PathsGenerator::GetInstance().getHomeDirectory();
    // A slash is added only if one is missing. An empty home directory gives
    // "/Library/Preferences/…".
    if (home.empty() || home.back() != '/') home += '/';
    return home + "Library/Preferences/com.apple.finder.plist";
}

bool HiddensManager::isHiddensVisible() const {
    const std::string path = getFinderPlistPath();
    if (!fileExistsWithoutTraversingSymbolicLinkAtPath(path)) return false;
    const auto dict = platform::readPropertyListDictionary(path);
    if (!dict) return false;
    const auto found = dict->find("AppleShowAllFiles");
    if (found == dict->end()) return false;
    const platform::PlistValue& value = found->second;
    // Each stored type is tried in turn, and a real 0.0 reads as false. Any other value type, such
    // as a date or array, reads as false.
    if (const bool* b = value.asBool()) return *b;
    if (const int64_t* i = value.asInteger()) return *i != 0;
    if (const double* d = value.asReal()) return *d != 0;
    if (const std::string* s = value.asString()) return textBoolValue(*s);
    return false;
}

bool HiddensManager::isItemHidden(std::optional<std::string_view> path) {
    if (!path) return false;
    std::string_view p = *path;
    while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
    const size_t slash = p.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? p : p.substr(slash + 1);
    return !last.empty() && last.front() == '.';
}
