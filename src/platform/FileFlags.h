#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

// The Mac's immutable flags (uchg, schg), simulated. Linux only lets a process
// with CAP_LINUX_IMMUTABLE set its own immutable attribute, and a Mac lets the
// owner set uchg, so the flags live beside the file instead: in an extended
// attribute of the item, or, for a symbolic link itself (Linux refuses user
// attributes on links) and on file systems without user attributes, in a side
// table keyed by device, inode and birth time. The program and the command
// shims (chflags) share both stores; the real immutable attribute is ignored.
namespace platform {

inline constexpr uint32_t kUserImmutableFlag = 0x00000002;    // uchg
inline constexpr uint32_t kSystemImmutableFlag = 0x00020000;  // schg
inline constexpr uint32_t kImmutableFlags = kUserImmutableFlag | kSystemImmutableFlag;

// The item's flags; followFinal reads those of a final link's target. Nothing
// when the item does not exist or its flags cannot be read.
std::optional<uint32_t> fileFlags(std::string_view path, bool followFinal = false);
// The flags of the entry `name` of an open folder, the entry itself (never
// followed), or of the folder itself for an empty name: fileFlags without
// resolving a path again. Nothing when the entry does not exist or its flags
// cannot be read.
std::optional<uint32_t> fileFlagsAt(int folderFd, std::string_view name);
// fileFlagsAt for an entry (never the folder itself) that the caller has just
// looked at and found not to be a link: its attribute is read without a
// second look (the side table still where the file system has no attributes).
std::optional<uint32_t> fileFlagsOfNonLinkAt(int folderFd, std::string_view name);
// Replaces the item's flags (only the immutable bits are kept).
Result<void> setFileFlags(std::string_view path, uint32_t flags, bool followFinal = false);
// The same for the entry `name` of an open folder, the entry itself (never
// followed): the item is opened once and its flags are written through that
// descriptor, so nothing is resolved by name twice.
Result<void> setFileFlagsAt(int folderFd, std::string_view name, uint32_t flags);

// What a Mac answers before an item leaves or enters a folder: EPERM when the
// item itself is immutable (checkItem) or the folder is (checkFolder), as logical
// paths. Success when nothing forbids it or the flags cannot be read.
Result<void> checkNotImmutable(std::string_view path, std::string_view context);
Result<void> checkMayChangeEntry(std::string_view itemPath, bool checkItem = true);

// The table for links, as a physical path (tests and the shims print it).
std::string flagsSideTablePath();

}  // namespace platform
