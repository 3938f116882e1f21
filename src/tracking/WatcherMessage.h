#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tracking/PathForRemove.h"

// A message from the helper to the program: the paths the user chose to
// remove from the helper's notification.
//
// The file ("random_<n>-<seconds>.trfortk" in the message folder) is UTF-8
// text: the line "---=== Trovik Watcher Message v2 ===---", one line feed,
// then one JSON object without added white space or final line feed:
// {"items":[{"bundleId":"...","path":"...","type":"0"},...]} where every
// value is a text and "size" appears only for a measured record.
class WatcherMessage {
public:
    static constexpr std::string_view kExtension = "trfortk";
    static std::string_view getProtocolName2() { return "---=== Trovik Watcher Message v2 ===---"; }

    void setPathsForRemove(std::vector<std::shared_ptr<PathForRemove>> paths) { m_paths = std::move(paths); }
    const std::vector<std::shared_ptr<PathForRemove>>& getPathsForRemove() const { return m_paths; }

    // The file's text for the records, or nothing when they cannot be
    // written as JSON (a path that is not UTF-8).
    std::optional<std::string> encode() const;
    // Writes a new message file; its full path, or nothing on failure.
    std::optional<std::string> saveForTransmit() const;

    // Reads a message file that passes the message-folder gate and takes the
    // records the program accepts from the helper (see
    // PathForRemove::isAcceptableFromHelper). With at least one record the
    // file is deleted and the answer is true; otherwise it is left in place.
    // `reason` receives why a file was refused or yielded nothing.
    bool loadFromPath(std::string_view path, std::string* reason = nullptr);

private:
    std::vector<std::shared_ptr<PathForRemove>> m_paths;
};
