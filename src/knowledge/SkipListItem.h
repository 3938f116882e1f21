#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// One entry of the user skip list: the full path of an application bundle, a
// folder or a single found item, exactly as given, and whether it is a folder.
// Immutable; two items are the same entry when their paths are equal.
class SkipListItem {
public:
    SkipListItem(std::string path, bool isDirectory) : m_path(std::move(path)), m_isDirectory(isDirectory) {}

    const std::string& path() const { return m_path; }
    bool isDirectory() const { return m_isDirectory; }

    // {"path": text, "isDirectory": true/false}
    nlohmann::json encode() const;
    // Nothing unless the value is an object with a text "path" and a boolean
    // "isDirectory".
    static std::optional<SkipListItem> decode(const nlohmann::json& value);

private:
    std::string m_path;
    bool m_isDirectory;
};
