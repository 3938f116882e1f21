#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Error.h"

// Unpacks a downloaded zip package of a web page into a folder of its own.
// The whole package is refused, before anything is written, when an entry
// could land outside the folder or is not a plain file or folder: an absolute
// path, a ".." component, a backslash, a drive name, a link, an encrypted
// entry. It is also refused beyond the entry and size limits. A failure half
// way leaves partial content, which the caller removes with its folder.
struct PagePackageLimits {
    uint64_t maximumEntries = 1000;
    uint64_t maximumUnpackedBytes = 64ull * 1024 * 1024;
};

// `archivePath` and `folder` are logical paths; the folder exists.
platform::Result<void> unpackPagePackage(std::string_view archivePath, std::string_view folder,
                                         const PagePackageLimits& limits = {});

// True for an entry name that stays inside the folder it is unpacked into.
bool isSafePackageEntryName(std::string_view name);
