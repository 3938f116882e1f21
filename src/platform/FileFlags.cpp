#include "platform/FileFlags.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "platform/FileManager.h"
#include "platform/Root.h"

namespace platform {

namespace {

constexpr const char* kFlagsAttribute = "user.brisqo.flags";

struct ItemKey {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t birth = 0;  // nanoseconds; tells a new item on a reused inode apart
    bool operator<(const ItemKey& o) const {
        return std::tie(device, inode, birth) < std::tie(o.device, o.inode, o.birth);
    }
};

struct Probe {
    bool isLink = false;
    ItemKey key;
};

std::optional<Probe> probeAt(int folderFd, const char* name, int flags) {
    struct statx st {};
    if (::statx(folderFd, name, AT_SYMLINK_NOFOLLOW | flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0)
        return std::nullopt;
    Probe p;
    p.isLink = (st.stx_mode & S_IFMT) == S_IFLNK;
    p.key.device = (uint64_t(st.stx_dev_major) << 32) | st.stx_dev_minor;
    p.key.inode = st.stx_ino;
    if (st.stx_mask & STATX_BTIME) p.key.birth = int64_t(st.stx_btime.tv_sec) * 1000000000 + st.stx_btime.tv_nsec;
    return p;
}

std::optional<Probe> probe(const std::string& physical) { return probeAt(AT_FDCWD, physical.c_str(), 0); }

// ---- side table ---------------------------------------------------------------

using Table = std::map<ItemKey, uint32_t>;

Table parseTable(const std::string& text) {
    Table table;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ItemKey key;
        uint32_t flags = 0;
        if (fields >> key.device >> key.inode >> key.birth >> flags) table[key] = flags;
    }
    return table;
}

std::string readAll(int fd) {
    std::string text;
    char buf[4096];
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buf, sizeof buf, offset);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        offset += n;
    }
    return text;
}

// The table, opened once; everything read or written goes through this one
// descriptor. As root nothing is resolved by name in a folder another user
// may write: the folder and the file are opened without following links;
// the folder must be the tree owner's (or root's), the file a regular file
// of the tree's owner with one name. A missing folder or file is made (the
// file with O_EXCL) and handed to the owner by its descriptor; an existing
// file is never handed over, so a file of root's put in the table's place
// is refused and left as it is. Without `create` a missing table is an
// empty descriptor.
Result<UniqueFd> openTable(const std::string& path, bool create) {
    const std::string folder = deletingLastPathComponent(path);
    if (::geteuid() != 0) {
        if (!create) {
            UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
            if (!fd.valid() && errno != ENOENT) return Error::posix(errno, path);
            return fd;
        }
        ::mkdir(folder.c_str(), 0755);
        UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
        if (!fd.valid()) return Error::posix(errno, path);
        return fd;
    }
    struct stat owner {};
    if (::stat(deletingLastPathComponent(folder).c_str(), &owner) != 0) return Error::posix(errno, folder);
    const bool madeFolder = create && ::mkdir(folder.c_str(), 0755) == 0;
    UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!dir.valid()) {
        if (!create && errno == ENOENT) return UniqueFd();
        return Error::posix(errno, folder);
    }
    if (::fstat(dir.get(), &st) != 0) return Error::posix(errno, folder);
    if (!madeFolder && st.st_uid != owner.st_uid && st.st_uid != 0) return Error::posix(EPERM, folder);
    if (madeFolder && ::fchown(dir.get(), owner.st_uid, owner.st_gid) != 0) return Error::posix(errno, folder);
    const std::string name = lastPathComponent(path);
    UniqueFd fd(::openat(dir.get(), name.c_str(), (create ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    bool madeFile = false;
    if (!fd.valid() && errno == ENOENT) {
        if (!create) return UniqueFd();
        fd = UniqueFd(::openat(dir.get(), name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        madeFile = fd.valid();
    }
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0) return Error::posix(errno ? errno : EIO, path);
    if (madeFile) {
        // Made just now by root: the owner keeps the table writable.
        if (::fchown(fd.get(), owner.st_uid, owner.st_gid) != 0) return Error::posix(errno, path);
        return fd;
    }
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != owner.st_uid) return Error::posix(EPERM, path);
    return fd;
}

std::optional<uint32_t> tableLookup(const ItemKey& key) {
    auto opened = openTable(flagsSideTablePath(), false);
    if (!opened) return std::nullopt;
    if (!opened->valid()) return 0;
    ::flock(opened->get(), LOCK_SH);
    Table table = parseTable(readAll(opened->get()));
    auto it = table.find(key);
    return it == table.end() ? 0 : it->second;
}

Result<void> tableStore(const ItemKey& key, uint32_t flags) {
    std::string path = flagsSideTablePath();
    auto opened = openTable(path, true);
    if (!opened) return opened.error();
    const int fd = opened->get();
    ::flock(fd, LOCK_EX);
    Table table = parseTable(readAll(fd));
    if (flags) table[key] = flags;
    else table.erase(key);
    std::string text;
    for (const auto& [k, f] : table)
        text += std::to_string(k.device) + " " + std::to_string(k.inode) + " " + std::to_string(k.birth) + " " +
                std::to_string(f) + "\n";
    int err = 0;
    if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        err = errno ? errno : EIO;
    if (err) return Error::posix(err, path);
    return {};
}

std::optional<std::string> physicalOf(std::string_view path, bool followFinal) {
    if (path.empty()) return std::nullopt;
    return resolvedPhysicalPath(path, followFinal);
}

}  // namespace

std::string flagsSideTablePath() {
    if (hasVirtualRoot()) return rootFolder() + "/.brisqo/flags";
    const char* home = std::getenv("HOME");
    std::string base = home && *home ? home : "";
    if (base.empty())
        if (const passwd* pw = ::getpwuid(::getuid())) base = pw->pw_dir;
    return base + "/.brisqo-flags";
}

namespace {

// The flags of a probed item at the physical path: its attribute, or the side
// table for a link and where attributes are not supported. `follow` reads the
// attribute through a final link (only a descriptor's own name is given so).
std::optional<uint32_t> flagsOf(const Probe& p, const std::string& physical, bool follow) {
    if (!p.isLink) {
        char buf[32];
        ssize_t n = follow ? ::getxattr(physical.c_str(), kFlagsAttribute, buf, sizeof buf - 1)
                           : ::lgetxattr(physical.c_str(), kFlagsAttribute, buf, sizeof buf - 1);
        if (n >= 0) {
            buf[n] = '\0';
            return static_cast<uint32_t>(std::strtoul(buf, nullptr, 10)) & kImmutableFlags;
        }
        if (errno == ENODATA) return 0;
        if (errno != ENOTSUP) return std::nullopt;
    }
    return tableLookup(p.key);
}

}  // namespace

std::optional<uint32_t> fileFlags(std::string_view path, bool followFinal) {
    auto physical = physicalOf(path, followFinal);
    if (!physical) return std::nullopt;
    auto p = probe(*physical);
    if (!p) return std::nullopt;
    return flagsOf(*p, *physical, false);
}

std::optional<uint32_t> fileFlagsAt(int folderFd, std::string_view name) {
    const std::string entry(name);
    auto p = probeAt(folderFd, entry.c_str(), entry.empty() ? AT_EMPTY_PATH : 0);
    if (!p) return std::nullopt;
    // Through the descriptor's own name: the folder itself is reached by
    // following that name, an entry inside it never is.
    return flagsOf(*p, descriptorPath(folderFd, entry), entry.empty());
}

std::optional<uint32_t> fileFlagsOfNonLinkAt(int folderFd, std::string_view name) {
    const std::string entry(name);
    if (entry.empty()) return fileFlagsAt(folderFd, name);
    char buf[32];
    ssize_t n = -1;
#if defined(__x86_64__) && !defined(SYS_getxattrat)
#define SYS_getxattrat 464  // x86-64, Linux 6.13 and later
#endif
#ifdef SYS_getxattrat
    // Relative to the folder, without resolving the folder's name through
    // /proc again; kernels without the call answer ENOSYS, once.
    static std::atomic<bool> withoutGetxattrat{false};
    if (!withoutGetxattrat.load(std::memory_order_relaxed)) {
        struct {
            uint64_t value;
            uint32_t size;
            uint32_t flags;
        } args{reinterpret_cast<uintptr_t>(buf), sizeof buf - 1, 0};
        n = ::syscall(SYS_getxattrat, folderFd, entry.c_str(), AT_SYMLINK_NOFOLLOW, kFlagsAttribute, &args, sizeof args);
        if (n < 0 && errno == ENOSYS) withoutGetxattrat = true;
    }
    if (n < 0 && withoutGetxattrat.load(std::memory_order_relaxed))
#endif
        n = ::lgetxattr(descriptorPath(folderFd, entry).c_str(), kFlagsAttribute, buf, sizeof buf - 1);
    if (n >= 0) {
        buf[n] = '\0';
        return static_cast<uint32_t>(std::strtoul(buf, nullptr, 10)) & kImmutableFlags;
    }
    if (errno == ENODATA) return 0;
    return fileFlagsAt(folderFd, name);
}

Result<void> setFileFlags(std::string_view path, uint32_t flags, bool followFinal) {
    flags &= kImmutableFlags;
    auto physical = physicalOf(path, followFinal);
    if (!physical) return Error::posix(ENOENT, std::string(path));
    auto p = probe(*physical);
    if (!p) return Error::posix(errno ? errno : ENOENT, std::string(path));
    if (!p->isLink) {
        int rc = 0;
        if (flags) {
            std::string value = std::to_string(flags);
            rc = ::lsetxattr(physical->c_str(), kFlagsAttribute, value.data(), value.size(), 0);
        } else {
            rc = ::lremovexattr(physical->c_str(), kFlagsAttribute);
            if (rc != 0 && errno == ENODATA) rc = 0;
        }
        if (rc == 0) return {};
        if (errno != ENOTSUP) return Error::posix(errno, std::string(path));
    }
    return tableStore(p->key, flags);
}

Result<void> checkNotImmutable(std::string_view path, std::string_view context) {
    auto flags = fileFlags(path, false);
    if (flags && (*flags & kImmutableFlags)) return Error::posix(EPERM, std::string(context));
    return {};
}

Result<void> checkMayChangeEntry(std::string_view itemPath, bool checkItem) {
    if (checkItem)
        if (auto r = checkNotImmutable(itemPath, itemPath); !r) return r;
    std::string parent = deletingLastPathComponent(normalizePath(itemPath));
    if (parent.empty() || parent == itemPath) return {};
    auto flags = fileFlags(parent, true);
    if (flags && (*flags & kImmutableFlags)) return Error::posix(EPERM, std::string(itemPath));
    return {};
}

Result<void> setFileFlagsAt(int folderFd, std::string_view name, uint32_t flags) {
    flags &= kImmutableFlags;
    const std::string entry(name);
    UniqueFd item(::openat(folderFd, entry.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!item.valid()) return Error::posix(errno, entry);
    auto p = probeAt(item.get(), "", AT_EMPTY_PATH);
    if (!p) return Error::posix(errno ? errno : ENOENT, entry);
    if (!p->isLink) {
        // Through the descriptor's own name: the very item that was opened.
        const std::string through = descriptorPath(item.get());
        int rc = 0;
        if (flags) {
            std::string value = std::to_string(flags);
            rc = ::setxattr(through.c_str(), kFlagsAttribute, value.data(), value.size(), 0);
        } else {
            rc = ::removexattr(through.c_str(), kFlagsAttribute);
            if (rc != 0 && errno == ENODATA) rc = 0;
        }
        if (rc == 0) return {};
        if (errno != ENOTSUP) return Error::posix(errno, entry);
    }
    return tableStore(p->key, flags);
}

}  // namespace platform
