/*
 * Encodes a skip-list item as a JSON object holding its path and folder flag, and decodes it back.
 * Decoding refuses any value that is not an object or lacks either member with the right type.
 */
#include "knowledge/SkipListItem.h"

#include <nlohmann/json.hpp>

namespace {
// The same two member names serve reading and writing.
constexpr const char* kPathKey = "path";
constexpr const char* kIsDirectoryKey = "isDirectory";
}  // namespace

nlohmann::json SkipListItem::encode() const {
    return nlohmann::json{{kPathKey, m_path}, {kIsDirectoryKey, m_isDirectory}};
}

std::optional<SkipListItem> SkipListItem::decode(const nlohmann::json& value) {
    if (!value.is_object()) return std::nullopt;
    auto path = value.find(kPathKey);
    auto isDirectory = value.find(kIsDirectoryKey);
    if (path == value.end() || !path->is_string()) return std::nullopt;
    // Only true or false is accepted. A number such as 1, or a missing member, gives nothing.
    if (isDirectory == value.end() || !isDirectory->is_boolean()) return std::nullopt;
    return SkipListItem(path->get<std::string>(), isDirectory->get<bool>());
}
