#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

// The folder through which the program and its helper hand each other
// message files, and the one gate every message file passes before it is
// read: both programs take only their own user's plain files from it.
namespace message_folder {

// Largest message file either program reads.
inline constexpr uint64_t kMaxMessageBytes = 1024 * 1024;

// The group's temporary folder plus the helper's bundle identifier.
std::string path();

// Creates the folder (mode 0700) when missing. Fails when something other
// than a folder of this user stands there, so that nothing is written there.
platform::Result<void> prepare();

// Writes `data` under a new name "random_<n>-<seconds since 2001>.<extension>"
// taking counter values from `counter` (increased before each try) until a
// free name is found. The file is written beside the name first, then
// renamed onto it without ever replacing an existing item. Answers the full
// path, or nothing on any failure.
std::optional<std::string> writeNewFile(std::atomic<uint64_t>& counter, std::string_view extension,
                                        std::string_view data);

// A message file that passed the gate, with the identity of the file read.
struct GatedFile {
    std::string bytes;
    uint64_t device = 0;
    uint64_t inode = 0;
};

// The gate: the path must name a regular file (not a link) directly inside
// the folder, owned by this user, with the given extension and at most
// kMaxMessageBytes long. It is opened without following links and checked on
// the open descriptor. Anything else is an error, and nothing is read.
platform::Result<GatedFile> readGated(std::string_view path, std::string_view extension);

// Deletes a file read through the gate, only while its path still names the
// very file that was read.
bool removeGated(std::string_view path, const GatedFile& file);

}  // namespace message_folder
