/*
 * Reads JSON from browser files and checks the names and paths taken from them. A read first
 * checks that the path is a regular file and not too large, then limits nesting while parsing. The
 * path checks reject components that could step out of a directory, and isPathInside compares
 * paths only after resolving links on both sides.
 */
#include "extensions/BrowserFiles.h"

#include "platform/FileManager.h"

namespace browser_files {

std::optional<nlohmann::ordered_json> parseJSON(std::string_view text) {
    // Once any element goes deeper than kMaxNestingDepth, the flag stays set and every later
    // element is discarded, so the whole document is rejected.
    bool tooDeep = false;
    nlohmann::ordered_json::parser_callback_t limit = [&tooDeep](int depth, nlohmann::ordered_json::parse_event_t,
                                                                 nlohmann::ordered_json&) {
        if (depth > kMaxNestingDepth) tooDeep = true;
        return !tooDeep;
    };
    try {
        // With exceptions allowed, malformed text throws and becomes nothing.
        auto doc = nlohmann::ordered_json::parse(text.begin(), text.end(), limit, true);
        if (tooDeep || doc.is_discarded()) return std::nullopt;
        return doc;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<nlohmann::ordered_json> readJSON(std::string_view path, uint64_t maxBytes) {
    auto info = platform::fileInfo(path, true);
    // The size is checked with links followed, and the read itself is also bounded by maxBytes.
    if (!info || !info->isRegular() || info->size > maxBytes) return std::nullopt;
    auto text = platform::readFile(path, maxBytes);
    if (!text) return std::nullopt;
    return parseJSON(*text);
}

bool isSinglePathComponent(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool isSafeRelativePath(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    size_t start = 0;
    // The loop also runs when start equals the size, so a trailing slash yields an empty last
    // component and fails. For example, "a/b" passes, while "a/b/" and "a//b" fail.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (!isSinglePathComponent(path.substr(start, end - start))) return false;
        start = end + 1;
    }
    return true;
}

bool isChromiumExtensionId(std::string_view id) {
    // Only lowercase 'a' through 'p' are accepted, so digits and uppercase fail.
    if (id.size() != 32) return false;
    for (char c : id)
        if (c < 'a' || c > 'p') return false;
    return true;
}

bool isPathInside(std::string_view path, std::string_view root) {
    auto resolvedRoot = platform::resolvedPhysicalPath(root, true);
    auto resolved = platform::resolvedPhysicalPath(path, true);
    if (!resolvedRoot || !resolved) return false;
    std::string prefix = *resolvedRoot;
    // The trailing slash stops "/a/bc" from counting as inside "/a/b", and the strict length test
    // excludes the root itself.
    if (prefix.empty() || prefix.back() != '/') prefix += '/';
    return resolved->size() > prefix.size() && resolved->compare(0, prefix.size(), prefix) == 0;
}

// Trailing slashes of a and leading slashes of b are dropped. join("x/", "/y") gives "x/y", and
// join("", "y") gives "/y".
std::string join(std::string_view a, std::string_view b) {
    std::string out(a);
    while (!out.empty() && out.back() == '/') out.pop_back();
    size_t i = 0;
    while (i < b.size() && b[i] == '/') ++i;
    out += '/';
    out += b.substr(i);
    return out;
}

// Only regular files are stamped, with links followed. Directories and missing paths give nothing.
std::optional<FileStamp> stampOf(const std::string& path) {
    auto info = platform::fileInfo(path, true);
    if (!info || !info->isRegular()) return std::nullopt;
    return FileStamp{info->size, info->inode, info->modificationDate, info->attributeModificationDate};
}

}  // namespace browser_files
