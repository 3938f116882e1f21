/*
 * Builds, writes and vets the path records carried in helper messages. The two factories are the
 * only way to make a record, and both refuse a missing path or identifier. toDictionary writes
 * every value as text, so reading it back goes through the text branch of integerValue. Before a
 * record read from a message is used, isAcceptableFromHelper limits it to an application bundle in
 * the Trash or an entry directly inside a remains place of its group.
 */
#include "tracking/PathForRemove.h"

#include <charconv>
#include <cmath>

#include "foundation/PathsGenerator.h"
#include "leftovers/RemainsPlaces.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// A JSON number, or a text holding a decimal integer (as JSON numbers are
// read); nothing for anything else.
std::optional<int64_t> integerValue(const nlohmann::json& value) {
    // Accepts all four JSON shapes a count can take. A text is what toDictionary writes, so
    // "size":"1024" reads back as 1024.
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_number_unsigned()) {
        const auto u = value.get<uint64_t>();
        // An unsigned value above INT64_MAX would wrap negative when cast, so it is refused.
        return u > uint64_t(INT64_MAX) ? std::nullopt : std::optional<int64_t>(int64_t(u));
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // The bound keeps the cast inside int64_t's range (about 9.22e18). Inside it a fraction is
        // cut toward zero, so 3.9 gives 3 and -3.9 gives -3.
        if (!std::isfinite(d) || d > 9.2e18 || d < -9.2e18) return std::nullopt;
        return static_cast<int64_t>(d);
    }
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        int64_t n = 0;
        const char* begin = text.data();
        const char* end = text.data() + text.size();
        // std::from_chars takes no leading '+', so one is skipped: "+42" gives 42, while "+" alone
        // leaves nothing to parse and is refused below.
        if (begin != end && *begin == '+') ++begin;
        auto [ptr, ec] = std::from_chars(begin, end, n);
        // The whole text must be the number: "12a" stops early and "" parses nothing, so both give
        // nothing.
        if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
        return n;
    }
    return std::nullopt;
}

// Absolute, and no empty, "." or ".." component.
bool isCleanAbsolutePath(std::string_view path) {
    if (path.size() < 2 || path.front() != '/') return false;
    size_t start = 1;
    // Each pass takes the text from start up to the next slash or the end. "/a/" ends in an empty
    // component and "/a//b" holds one, so both fail.
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const auto component = path.substr(start, end - start);
        if (component.empty() || component == "." || component == "..") return false;
        start = end + 1;
    }
    return path.find('\0') == std::string_view::npos;
}

bool endsWithApp(std::string_view path) {
    // At least one character must come before the extension, so ".app" alone fails. The match
    // ignores ASCII case, so "Editor.APP" passes.
    if (path.size() < 5) return false;
    return platform::toLowerAscii(path.substr(path.size() - 4)) == ".app";
}

}  // namespace

PathForRemove::PathForRemove(std::string path, int32_t type, std::string bundleId)
    : m_path(std::move(path)), m_type(type), m_bundleId(platform::toLowerAscii(bundleId)) {}

std::shared_ptr<PathForRemove> PathForRemove::initWithPathTypeForBundleId(std::optional<std::string> path,
                                                                          int32_t type,
                                                                          std::optional<std::string> bundleId) {
    if (!path || !bundleId) return nullptr;
    return std::shared_ptr<PathForRemove>(new PathForRemove(std::move(*path), type, std::move(*bundleId)));
}

std::shared_ptr<PathForRemove> PathForRemove::initFromDictionary(const nlohmann::json& item) {
    if (!item.is_object()) return nullptr;
    auto typeIt = item.find("type");
    auto pathIt = item.find("path");
    auto idIt = item.find("bundleId");
    if (typeIt == item.end() || pathIt == item.end() || idIt == item.end()) return nullptr;
    if (!pathIt->is_string() || !idIt->is_string()) return nullptr;
    const auto type = integerValue(*typeIt);
    // The group must be 0 through kMaxGroupType. A type of "3" or 3.0 passes, while "-1" or 18
    // drops the record.
    if (!type || *type < 0 || *type > kMaxGroupType) return nullptr;
    std::optional<int64_t> size;
    if (auto sizeIt = item.find("size"); sizeIt != item.end()) {
        // A size of the wrong JSON kind drops the whole record, but a text that is not an integer
        // only leaves the size unset.
        if (!sizeIt->is_number() && !sizeIt->is_string()) return nullptr;
        size = integerValue(*sizeIt);
    }
    auto record = initWithPathTypeForBundleId(pathIt->get<std::string>(), int32_t(*type), idIt->get<std::string>());
    // A size of zero or less leaves the record unmeasured, so toDictionary writes no "size" for
    // it.
    if (record && size && *size > 0) record->setSize(uint64_t(*size));
    return record;
}

nlohmann::json PathForRemove::toDictionary() const {
    nlohmann::json item = nlohmann::json::object();
    item["type"] = std::to_string(m_type);
    item["path"] = m_path;
    item["bundleId"] = m_bundleId;
    if (m_sizeCalculated) item["size"] = std::to_string(m_size);
    return item;
}

bool PathForRemove::checkIsRemovedByUser() const {
    // No path, or nothing at the path, counts as already removed.
    if (m_path.empty() || !platform::fileInfo(m_path, false)) return true;
    // With permanent removal the Trash is no end point, so a file still present there needs
    // removing.
    if (UserDefaultsSettings::GetInstance().removeFilesPermanently()) return false;
    return PathsGenerator::GetInstance().pathInTrash(m_path);
}

bool PathForRemove::isAcceptableFromHelper() const {
    if (!isCleanAbsolutePath(m_path)) return false;
    const auto& paths = PathsGenerator::GetInstance();
    // A group 0 record is accepted only as a ".app" bundle inside the Trash.
    if (m_type == kGroupApplication) return endsWithApp(m_path) && paths.pathInTrash(m_path);
    const std::string folder = platform::deletingLastPathComponent(m_path);
    for (const auto& place : kRemainsPlaces) {
        if (place.type != m_type) continue;
        // Only the path's immediate parent is compared. An entry nested deeper inside a remains
        // place, or one in a place of another group, is refused.
        if (folder == platform::appendPathComponent(paths.getHomeDirectory(), place.folder)) return true;
    }
    return false;
}
