#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/Clock.h"

// Reading the web browsers' own files, which are outside input: every read is
// bounded, and every name taken from them is checked before it becomes part
// of a path that may be removed.
namespace browser_files {

// Documents larger than this are not read.
constexpr uint64_t kMaxDocumentBytes = 64ull * 1024 * 1024;
// Documents nested deeper than this count as unreadable.
constexpr int kMaxNestingDepth = 128;

// The JSON document at the path, keys in the file's order; nothing when the
// file is missing, too large, too deep or not JSON.
std::optional<nlohmann::ordered_json> readJSON(std::string_view path, uint64_t maxBytes = kMaxDocumentBytes);
// The same for text already read.
std::optional<nlohmann::ordered_json> parseJSON(std::string_view text);

// One non-empty path component: no "/", not "." or "..", no NUL.
bool isSinglePathComponent(std::string_view name);
// A relative path whose components are all single path components.
bool isSafeRelativePath(std::string_view path);
// A Chromium extension identifier: 32 letters from a to p.
bool isChromiumExtensionId(std::string_view id);
// The path, with every link resolved, lies strictly inside the root (also
// resolved). False when either cannot be resolved.
bool isPathInside(std::string_view path, std::string_view root);
// Joins two logical paths with exactly one slash.
std::string join(std::string_view a, std::string_view b);

// What tells a file written by someone else since it was last read: a
// changed size, inode, modification or change time.
struct FileStamp {
    uint64_t size = 0;
    uint64_t inode = 0;
    platform::TimePoint modified{};
    platform::TimePoint changed{};
    bool operator==(const FileStamp&) const = default;
};
// The stamp of the regular file at the path (links followed); nothing otherwise.
std::optional<FileStamp> stampOf(const std::string& path);

}  // namespace browser_files
