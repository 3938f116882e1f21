#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// A reference to a file system item that follows the item, like a macOS file
// reference URL: made from a path, it later answers where the item is now
// (moved or renamed anywhere on its volume), or nothing once it is gone. The
// item is identified by device and inode. While the process holds few
// references each one keeps a path descriptor open, which is what lets it
// find a moved item; past that budget a reference only recognises the item
// at its first path and answers nothing once it is elsewhere.
namespace platform {

class FileReference {
public:
    // Nothing when nothing exists at the path (a final link is not followed).
    static std::shared_ptr<FileReference> referenceForPath(std::string_view path);
    // A reference another process took, from the item's identity: it holds no
    // descriptor, so it recognises the item at its first path only.
    static std::shared_ptr<FileReference> referenceWithIdentity(std::string_view path, uint64_t device, uint64_t inode);
    ~FileReference();
    FileReference(const FileReference&) = delete;
    FileReference& operator=(const FileReference&) = delete;

    // The item's logical path now, or nothing when it was removed.
    std::optional<std::string> currentPath() const;

    // Whether the reference holds a descriptor and so follows the item
    // wherever it is moved on its volume.
    bool followsMoves() const { return m_fd >= 0; }

    // How many references may hold a descriptor at once (a quarter of the
    // descriptor limit unless set here).
    static void setDescriptorBudgetForTesting(long budget);

    const std::string& originalPath() const { return m_path; }
    uint64_t device() const { return m_device; }
    uint64_t inode() const { return m_inode; }

private:
    FileReference(std::string path, uint64_t device, uint64_t inode, int fd);
    bool isAtPath(std::string_view path) const;

    std::string m_path;
    uint64_t m_device;
    uint64_t m_inode;
    int m_fd;  // O_PATH descriptor, or -1
};

}  // namespace platform
