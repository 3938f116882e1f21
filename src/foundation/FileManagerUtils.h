#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

// File-system questions every subsystem asks, on logical paths.

// Exists following links, or is itself a link (a dangling link exists).
bool fileExistsWithoutTraversingSymbolicLinkAtPath(std::optional<std::string_view> path);
// With the folder flag: a link to a folder reports a folder; a dangling link
// exists and is no folder.
bool fileExistsWithoutTraversingSymbolicLinkAtPath(std::optional<std::string_view> path, bool* isDirectory);
bool isFileAtPathSymbolicLink(std::string_view path);

// A free path in the process's temporary folder: 10 random characters (more
// on collisions) plus "." and the extension. Nothing is created.
std::string getTempFilePathWithExt(std::optional<std::string_view> extension);
// A fresh private folder in the temporary folder plus `fileName`.
std::string getTempFilePathWithFileName(std::string_view fileName);
std::string randomStringWithLength(int64_t length);
std::string randomStringWithLengthWithAlfabet(int64_t length, std::string_view alphabet);

// Finder's metadata files, which do not keep a folder from counting as empty.
bool isIconFileName(std::string_view name);     // "Icon\r" or "Icon?"
bool isDSStoreFileName(std::string_view name);  // ".DS_Store"

// Failures of access rights: EPERM or EACCES, here or underneath.
bool isPermissionError(const platform::Error& error);
// `name` when free in `folder`, else "name 2.ext", "name 3.ext", ...
std::string getNameForCopiedFileToFolder(std::string_view name, std::string_view folder);
// The user's Trash folder with a trailing "/".
const std::string& getTrashPath();
bool isFileLocked(std::string_view path);
bool isFileInTrash(std::string_view path);
