#include "platform/FileChangeLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace platform {

namespace {

// flock, again when a signal breaks the wait.
bool lockExclusive(int fd) {
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}

bool sameFile(int a, int b) {
    struct stat sa {}, sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Makes the missing file with its first contents, unless another maker was
// first: the makers take turns on the folder's own lock.
Result<void> makeMissing(std::string_view path, std::string_view contents) {
    auto parent = openParentFolder(path);
    if (!parent) return parent.error();
    UniqueFd folder(::openat(parent->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid() || !lockExclusive(folder.get())) return Error::posix(errno, std::string(path));
    struct stat st {};
    if (::fstatat(folder.get(), parent->name.c_str(), &st, 0) == 0) return {};
    return writeFileAtomically(path, contents);
}

}  // namespace

Result<FileChangeLock> FileChangeLock::lock(std::string_view path, std::optional<std::string_view> contentsWhenMissing) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    // Each round ends with the file locked or replaced meanwhile; a replaced
    // one costs a round only while others change it, so the bound is never
    // reached in use.
    for (int round = 0; round < 10000; ++round) {
        auto opened = openItem(path, kFlags, true);
        if (!opened) {
            if (opened.error().code != ENOENT) return opened.error();
            if (!contentsWhenMissing) return FileChangeLock();
            if (auto made = makeMissing(path, *contentsWhenMissing); !made) return made.error();
            continue;
        }
        UniqueFd fd = std::move(*opened);
        if (!lockExclusive(fd.get())) return Error::posix(errno, std::string(path));
        // Still the file at the path: nothing replaced it while we waited.
        auto now = openItem(path, kFlags, true);
        if (now && sameFile(fd.get(), now->get())) return FileChangeLock(std::move(fd));
        if (!now && now.error().code != ENOENT) return now.error();
    }
    return Error{kPosixErrorDomain, EAGAIN, std::string(path) + ": the file kept being replaced; it was not changed", nullptr};
}

}  // namespace platform
