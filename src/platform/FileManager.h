#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/Error.h"

// File facts as a Mac reports them, on logical paths (see Root.h). Nothing
// here throws; failures are values or "nothing".
namespace platform {

enum class FileType { Regular, Directory, Symlink, Other };

struct FileInfo {
    FileType type = FileType::Other;  // of the item itself when not following
    uint64_t size = 0;                 // length in bytes
    uint64_t allocatedSize = 0;        // blocks x 512: what the file takes on disk
    // Link count as macOS reports it: files their hard-link count, an ordinary
    // folder 1. A folder counts more only when marked multiply linked
    // (setFolderLinkCountForTesting); Linux cannot hard-link folders.
    uint64_t linkCount = 1;
    uint64_t device = 0;
    uint64_t inode = 0;
    uint32_t mode = 0;  // permission bits
    uint32_t uid = 0;
    TimePoint modificationDate{};
    TimePoint accessDate{};
    TimePoint attributeModificationDate{};        // status change time
    std::optional<TimePoint> creationDate;        // where the file system records one
    bool hidden = false;                          // name begins with "."
    bool immutable = false;                       // user-immutable flag

    bool isDirectory() const { return type == FileType::Directory; }
    bool isRegular() const { return type == FileType::Regular; }
    bool isSymlink() const { return type == FileType::Symlink; }
};

// Facts of the item; followLinks resolves links inside the root.
std::optional<FileInfo> fileInfo(std::string_view path, bool followLinks = false);

bool fileExists(std::string_view path);                  // following links
bool fileExists(std::string_view path, bool* isDirectory);  // following links
bool isSymbolicLink(std::string_view path);
bool isDirectory(std::string_view path);                 // following links
bool isReadable(std::string_view path);
bool isWritable(std::string_view path);

// The physical path of a logical one, for the few calls that need a path
// rather than an open file (extended attributes, libraries that open files
// themselves): every link on the way, and the final one when followFinal,
// resolved inside the root. Nothing when the parent folder does not exist.
std::optional<std::string> resolvedPhysicalPath(std::string_view path, bool followFinal);

// The raw target text of a symbolic link.
std::optional<std::string> readLink(std::string_view path);
// Symbolic links stand for Finder aliases: one step of resolution, answering
// the logical path of the target (which may not exist).
std::optional<std::string> resolveAlias(std::string_view path);

// Packages: folders that Finder shows as one file, by extension.
bool isPackageExtension(std::string_view extension);
bool isPackage(std::string_view path);
// An application: a folder whose name ends in ".app" (any case).
bool isApplication(std::string_view path);

// Names in a folder, sorted bytewise, without "." and "..".
Result<std::vector<std::string>> contentsOfDirectory(std::string_view path);

// Regular files only (following links): a pipe, socket or device is an error,
// so that reading one never blocks or runs without end.
Result<std::string> readFile(std::string_view path, uint64_t maxBytes = UINT64_MAX);
// Temporary file in the same folder, then rename over the target.
Result<void> writeFileAtomically(std::string_view path, std::string_view data, uint32_t mode = 0644);
// With intermediates; an existing folder is success.
Result<void> createDirectory(std::string_view path, bool withIntermediates = true, uint32_t mode = 0755);
// Removes a file, a link (not its target) or a whole folder.
Result<void> removeItem(std::string_view path);
Result<void> moveItem(std::string_view from, std::string_view to);
Result<void> copyItem(std::string_view from, std::string_view to);
Result<void> createSymbolicLink(std::string_view path, std::string_view target);
Result<void> setModificationDate(std::string_view path, TimePoint date);

// Deep enumeration in a stable order (names sorted bytewise, folders before
// their contents). Links are never followed. Unreadable folders are skipped
// and enumeration continues.
struct EnumeratedItem {
    std::string path;  // logical
    std::string name;
    int level = 0;     // 1 for direct children of the start folder
    FileInfo info;     // not following links
};

class DirectoryEnumerator {
public:
    struct Options {
        bool skipHiddenFiles = false;
        bool skipPackageDescendants = false;
        int maxLevel = 0;  // 0: no limit
    };
    DirectoryEnumerator(std::string_view folder, Options options);
    explicit DirectoryEnumerator(std::string_view folder) : DirectoryEnumerator(folder, Options{}) {}
    ~DirectoryEnumerator();
    DirectoryEnumerator(const DirectoryEnumerator&) = delete;
    DirectoryEnumerator& operator=(const DirectoryEnumerator&) = delete;

    // The next item, or nothing at the end.
    std::optional<EnumeratedItem> next();
    // Do not descend into the folder last returned by next().
    void skipDescendants();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

// Test hook: report a folder as multiply linked (link count n).
void setFolderLinkCountForTesting(std::string_view path, uint64_t count);

// The per-process private temporary folder (mode 0700, made with mkdtemp under
// the root's /tmp), created on first use and removed at exit. Logical path.
std::string temporaryDirectory();

// The Trash: moves an item into the given user's Trash folder (a name that is
// free there), answering the logical path it landed at.
Result<std::string> trashItem(std::string_view path, std::string_view trashFolder);

}  // namespace platform
