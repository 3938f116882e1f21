#pragma once

#include <optional>
#include <string_view>

#include "platform/Error.h"
#include "platform/FileManager.h"

namespace platform {

// An exclusive lock, across processes, around one change of a shared file
// that is read, changed and written back whole (a list that several runs
// edit: the Dock's tiles, the login items, launchd's jobs). Two changes made
// at once then follow one another, the second reading what the first wrote,
// and neither undoes the other.
//
// The lock is flock(2) on the file now at the path (a link is followed inside
// the root, as the readers follow it). A writer replaces the file by renaming
// a new one over it (writeFileAtomically) while it holds the lock of the old
// one, and lets go only once the new file has the name; so a waiter that gets
// the lock checks that its file still has the name, and otherwise locks the
// new one. Every writer of such a file takes this lock around its whole
// read-change-write. No file is created beside the list.
class FileChangeLock {
public:
    // Waits for the lock of the file at the logical `path`. A missing file is
    // first made with `contentsWhenMissing` (a made one is never replaced:
    // only one of several makers writes it); without contents a missing file
    // is not locked, and isHeld() answers NO.
    static Result<FileChangeLock> lock(std::string_view path,
                                       std::optional<std::string_view> contentsWhenMissing = std::nullopt);
    FileChangeLock() = default;
    FileChangeLock(FileChangeLock&&) noexcept = default;
    FileChangeLock& operator=(FileChangeLock&&) noexcept = default;
    FileChangeLock(const FileChangeLock&) = delete;
    FileChangeLock& operator=(const FileChangeLock&) = delete;
    ~FileChangeLock() = default;  // the descriptor's close lets go

    bool isHeld() const { return m_fd.valid(); }
    // Lets go now.
    void unlock() { m_fd.reset(); }

private:
    explicit FileChangeLock(UniqueFd fd) : m_fd(std::move(fd)) {}
    UniqueFd m_fd;
};

}  // namespace platform
