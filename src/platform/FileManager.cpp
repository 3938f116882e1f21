#include "platform/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/openat2.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <unordered_map>
#include <utility>

#include "platform/FileChangeLock.h"
#include "platform/FileFlags.h"
#include "platform/ProcessTable.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"
#include "platform/Text.h"
#include "platform/UserDatabase.h"

namespace platform {

UniqueFd& UniqueFd::operator=(UniqueFd&& o) noexcept {
    if (this != &o) {
        reset();
        m_fd = o.release();
    }
    return *this;
}

void UniqueFd::reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

std::string descriptorPath(int fd, std::string_view name) {
    std::string out = "/proc/self/fd/" + std::to_string(fd);
    if (!name.empty()) {
        out += '/';
        out += name;
    }
    return out;
}

namespace {

using Fd = UniqueFd;

// ---- resolution inside the root ---------------------------------------------

// The root folder as an open descriptor, reopened when a test moves the root.
struct RootFd {
    std::string path;
    Fd fd;
};

std::mutex g_rootFdMutex;
std::shared_ptr<RootFd>& g_rootFd = *new std::shared_ptr<RootFd>;  // lives for the process: background queues use it until the end

std::shared_ptr<RootFd> currentRootFd() {
    const std::string& root = rootFolder();
    std::lock_guard lock(g_rootFdMutex);
    if (!g_rootFd || g_rootFd->path != root) {
        auto r = std::make_shared<RootFd>();
        r->path = root;
        r->fd = Fd(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        g_rootFd = r;
    }
    return g_rootFd;
}

std::atomic<bool> g_openat2DisabledForTesting{false};

// Whether this kernel (and sandbox) lets us call openat2; asked once.
bool haveOpenat2(int rootFd) {
    static const bool available = [rootFd] {
        open_how how{};
        how.flags = O_PATH | O_CLOEXEC;
        how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
        long fd = ::syscall(SYS_openat2, rootFd, ".", &how, sizeof how);
        if (fd >= 0) {
            ::close(static_cast<int>(fd));
            return true;
        }
        return errno != ENOSYS && errno != EPERM && errno != E2BIG;
    }();
    return available && !g_openat2DisabledForTesting.load(std::memory_order_relaxed);
}

// A normalised absolute path, or EINVAL.
Result<std::string> normalizedLogical(std::string_view logical) {
    auto norm = logicalPathFromOutside(logical);
    if (!norm) return Error::posix(EINVAL, std::string(logical));
    return std::move(*norm);
}

// Paths in the tree resolve inside the root; the host folders (the program's
// own bundle, the private temporary folder) and everything when there is no
// root are plain paths of this machine.
bool resolvesInRoot(const std::string& norm) { return hasVirtualRoot() && !isInHostFolder(norm); }

constexpr int kMaxLinks = 40;

// Resolution without openat2: one component at a time, never following a
// link by name; a link's target is read and resolved here as a logical path
// (absolute targets from the root, ".." never above it).
Fd walkInRoot(int rootFd, const std::string& norm, int flags, bool followFinal, mode_t mode) {
    std::deque<std::string> todo;
    for (const auto& c : pathComponents(norm))
        if (c != "/") todo.push_back(c);
    std::vector<Fd> stack;  // folders below the root, the last one current
    int links = 0;
    if (todo.empty()) return Fd(::openat(rootFd, ".", flags | O_CLOEXEC, mode));
    while (!todo.empty()) {
        std::string comp = std::move(todo.front());
        todo.pop_front();
        if (comp.empty() || comp == ".") {
            if (!todo.empty()) continue;
            comp = ".";
        }
        if (comp == "..") {
            if (!stack.empty()) stack.pop_back();
            if (!todo.empty()) continue;
            comp = ".";
        }
        const int cur = stack.empty() ? rootFd : stack.back().get();
        const bool last = todo.empty();
        if (comp != "." && (!last || followFinal)) {
            std::string target(4096, '\0');
            ssize_t n = ::readlinkat(cur, comp.c_str(), target.data(), target.size());
            if (n >= 0) {
                if (++links > kMaxLinks) {
                    errno = ELOOP;
                    return Fd();
                }
                target.resize(static_cast<size_t>(n));
                if (target.empty()) {
                    errno = ENOENT;
                    return Fd();
                }
                if (target[0] == '/') stack.clear();
                auto parts = pathComponents(target);
                for (auto it = parts.rbegin(); it != parts.rend(); ++it)
                    if (*it != "/") todo.push_front(*it);
                if (todo.empty()) todo.push_back(".");
                continue;
            }
            if (errno != EINVAL && errno != ENOENT) return Fd();
        }
        if (last) return Fd(::openat(cur, comp.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode));
        Fd next(::openat(cur, comp.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.valid()) return Fd();
        struct stat st {};
        if (::fstat(next.get(), &st) != 0) return Fd();
        if (!S_ISDIR(st.st_mode)) {  // replaced by a link since it was read
            errno = ENOTDIR;
            return Fd();
        }
        stack.push_back(std::move(next));
    }
    errno = ENOENT;
    return Fd();
}

// Opens a normalised logical path, inside the root or (inRoot false) as a
// path of this machine.
Fd openNormalized(const std::string& norm, int flags, bool followFinal, mode_t mode, bool inRoot) {
    if (!followFinal) flags |= O_NOFOLLOW;
    flags |= O_CLOEXEC;
    if (!inRoot) return Fd(::open(norm.c_str(), flags, mode));
    auto root = currentRootFd();
    if (!root->fd.valid()) return Fd();
    if (!haveOpenat2(root->fd.get())) return walkInRoot(root->fd.get(), norm, flags & ~O_NOFOLLOW, followFinal, mode);
    const std::string rel = norm == "/" ? "." : norm.substr(1);
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0;; ++attempt) {
        long fd = ::syscall(SYS_openat2, root->fd.get(), rel.c_str(), &how, sizeof how);
        // EAGAIN: a rename elsewhere raced with ".." in the resolution; it is safe to ask again.
        if (fd < 0 && errno == EAGAIN && attempt < 64) continue;
        return Fd(static_cast<int>(fd));
    }
}

Fd openNormalized(const std::string& norm, int flags, bool followFinal, mode_t mode = 0) {
    return openNormalized(norm, flags, followFinal, mode, resolvesInRoot(norm));
}

Fd openLogical(std::string_view logical, int flags, bool followFinal, mode_t mode = 0) {
    auto norm = normalizedLogical(logical);
    if (!norm) {
        errno = EINVAL;
        return Fd();
    }
    return openNormalized(*norm, flags, followFinal, mode);
}

std::string fdPath(int fd) {
    std::string out(4096, '\0');
    ssize_t n = ::readlink(descriptorPath(fd).c_str(), out.data(), out.size());
    if (n < 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

Result<ParentFolder> parentOf(std::string_view logical) {
    auto norm = normalizedLogical(logical);
    if (!norm) return norm.error();
    if (*norm == "/") return Error::posix(EINVAL, *norm);
    // The item decides where its folder is: the folder holding a host folder
    // (the private temporary one) is the machine's, not the tree's.
    Fd folder = openNormalized(deletingLastPathComponent(*norm), O_PATH | O_DIRECTORY, true, 0, resolvesInRoot(*norm));
    if (!folder.valid()) return Error::posix(errno, *norm);
    return ParentFolder{std::move(folder), lastPathComponent(*norm)};
}

// ---- file facts ------------------------------------------------------------

std::mutex g_linkCountMutex;
std::map<std::string, uint64_t, std::less<>> g_folderLinkCounts;
// Whether any test count is set: every folder of every walk asks, from
// several threads at once, and outside tests none is ever set.
std::atomic<bool> g_anyFolderLinkCount{false};

uint64_t folderLinkCount(std::string_view logical) {
    if (!g_anyFolderLinkCount.load(std::memory_order_acquire)) return 1;
    std::lock_guard lock(g_linkCountMutex);
    if (g_folderLinkCounts.empty()) return 1;
    auto it = g_folderLinkCounts.find(normalizePath(logical));
    return it == g_folderLinkCounts.end() ? 1 : it->second;
}

TimePoint fromTimestamp(const statx_timestamp& ts) {
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(ts.tv_sec) +
                                                                    std::chrono::nanoseconds(ts.tv_nsec)));
}

FileInfo infoFromStatx(const struct statx& st, std::string_view name, std::string_view logical) {
    FileInfo info;
    switch (st.stx_mode & S_IFMT) {
        case S_IFREG: info.type = FileType::Regular; break;
        case S_IFDIR: info.type = FileType::Directory; break;
        case S_IFLNK: info.type = FileType::Symlink; break;
        default: info.type = FileType::Other; break;
    }
    info.size = st.stx_size;
    info.allocatedSize = st.stx_blocks * 512;
    info.linkCount = info.type == FileType::Directory ? folderLinkCount(logical) : st.stx_nlink;
    info.device = (uint64_t(st.stx_dev_major) << 32) | st.stx_dev_minor;
    info.inode = st.stx_ino;
    info.mode = st.stx_mode & 07777;
    info.uid = st.stx_uid;
    info.modificationDate = fromTimestamp(st.stx_mtime);
    info.accessDate = fromTimestamp(st.stx_atime);
    info.attributeModificationDate = fromTimestamp(st.stx_ctime);
    if (st.stx_mask & STATX_BTIME) info.creationDate = fromTimestamp(st.stx_btime);
    info.hidden = !name.empty() && name[0] == '.';
    return info;
}

constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;


}  // namespace
// ---- facts -----------------------------------------------------------------

Result<UniqueFd> openItem(std::string_view path, int flags, bool followFinal) {
    Fd fd = openLogical(path, flags, followFinal, 0);
    if (!fd.valid()) return Error::posix(errno, std::string(path));
    return fd;
}

Result<ParentFolder> openParentFolder(std::string_view path) { return parentOf(path); }

namespace {

std::optional<FileInfo> infoOfNormalized(const std::string& norm, bool followLinks) {
    struct statx st {};
    if (followLinks || norm == "/") {
        Fd fd = openNormalized(norm, O_PATH, followLinks);
        if (!fd.valid() || ::statx(fd.get(), "", AT_EMPTY_PATH, kStatxMask, &st) != 0) return std::nullopt;
    } else {
        auto parent = parentOf(norm);
        if (!parent) return std::nullopt;
        if (::statx(parent->folder.get(), parent->name.c_str(), AT_SYMLINK_NOFOLLOW, kStatxMask, &st) != 0)
            return std::nullopt;
    }
    return infoFromStatx(st, lastPathComponent(norm), norm);
}

}  // namespace

std::optional<FileInfo> fileInfoWithoutFlags(std::string_view path, bool followLinks) {
    auto norm = normalizedLogical(path);
    if (!norm) return std::nullopt;
    return infoOfNormalized(*norm, followLinks);
}

std::optional<FileInfo> fileInfo(std::string_view path, bool followLinks) {
    auto norm = normalizedLogical(path);
    if (!norm) return std::nullopt;
    auto info = infoOfNormalized(*norm, followLinks);
    if (!info) return std::nullopt;
    // The simulated flags, never the kernel's immutable attribute.
    auto flags = fileFlags(*norm, followLinks);
    info->immutable = flags && (*flags & kUserImmutableFlag);
    return info;
}

bool fileExists(std::string_view path) { return fileInfoWithoutFlags(path, true).has_value(); }

bool fileExists(std::string_view path, bool* isDir) {
    auto info = fileInfoWithoutFlags(path, true);
    if (isDir) *isDir = info && info->isDirectory();
    return info.has_value();
}

bool isSymbolicLink(std::string_view path) {
    auto info = fileInfoWithoutFlags(path, false);
    return info && info->isSymlink();
}

bool isDirectory(std::string_view path) {
    auto info = fileInfoWithoutFlags(path, true);
    return info && info->isDirectory();
}

namespace {
// Access of the item the path resolves to inside the root, asked of the
// opened item (the descriptor's path reaches it, not a name).
bool accessible(std::string_view path, int how) {
    Fd fd = openLogical(path, O_PATH, true);
    return fd.valid() && ::access(descriptorPath(fd.get()).c_str(), how) == 0;
}
}  // namespace

bool isReadable(std::string_view path) { return accessible(path, R_OK); }

bool isWritable(std::string_view path) { return accessible(path, W_OK); }

std::optional<std::string> resolvedPhysicalPath(std::string_view path, bool followFinal) {
    auto norm = normalizedLogical(path);
    if (!norm) return std::nullopt;
    if (!resolvesInRoot(*norm)) return *norm;
    if (followFinal || *norm == "/") {
        Fd fd = openNormalized(*norm, O_PATH, true);
        if (!fd.valid()) return std::nullopt;
        std::string p = fdPath(fd.get());
        if (p.empty()) return std::nullopt;
        return p;
    }
    auto parent = parentOf(*norm);
    if (!parent) return std::nullopt;
    std::string p = fdPath(parent->folder.get());
    if (p.empty()) return std::nullopt;
    return (p == "/" ? std::string() : p) + "/" + parent->name;
}

std::optional<std::string> readLink(std::string_view path) {
    auto parent = parentOf(path);
    if (!parent) return std::nullopt;
    std::string buf(4096, '\0');
    ssize_t n = ::readlinkat(parent->folder.get(), parent->name.c_str(), buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    buf.resize(static_cast<size_t>(n));
    return buf;
}
std::optional<std::string> resolveAlias(std::string_view path) {
    auto target = readLink(path);
    if (!target || target->empty()) return std::nullopt;
    return resolveLinkTarget(path, *target);
}

bool isPackageExtension(std::string_view extension) {
    static const char* const kPackages[] = {
        "app",     "bundle", "plugin",  "kext",    "prefpane",  "saver",   "appex",    "xpc",   "qlgenerator",
        "mdimporter", "wdgt", "component", "colorpicker", "service", "safariextension", "workflow", "action",
        "pkg",     "mpkg",   "rtfd",    "photoslibrary", "musiclibrary", "fcpbundle", "xcodeproj", "playground",
        "systemextension", "driver", "dext"};
    // A framework is a bundle but not a package: Finder opens it as a folder.
    if (extension.empty()) return false;
    std::string lower(extension);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* p : kPackages)
        if (lower == p) return true;
    return false;
}

bool isContainerFolder(std::string_view path) {
    // The parent's name first: almost every path asked is elsewhere.
    const std::string parent = deletingLastPathComponent(path);
    const std::string place = lastPathComponent(parent);
    if (!equalsIgnoringCase(place, "Containers") && !equalsIgnoringCase(place, "Group Containers") &&
        !equalsIgnoringCase(place, "Application Scripts"))
        return false;
    return equalsIgnoringCase(lastPathComponent(deletingLastPathComponent(parent)), "Library");
}

bool isPackage(std::string_view path) {
    if (!isPackageExtension(pathExtension(path)) || isContainerFolder(path)) return false;
    auto info = fileInfoWithoutFlags(path, true);
    return info && info->isDirectory();
}

bool isApplication(std::string_view path) {
    std::string ext = pathExtension(path);
    if (ext.size() != 3 || std::tolower((unsigned char)ext[0]) != 'a' || std::tolower((unsigned char)ext[1]) != 'p' ||
        std::tolower((unsigned char)ext[2]) != 'p' || isContainerFolder(path))
        return false;
    auto info = fileInfoWithoutFlags(path, true);
    return info && info->isDirectory();
}

Result<std::vector<std::string>> contentsOfDirectory(std::string_view path) {
    Fd fd = openLogical(path, O_RDONLY | O_DIRECTORY, true);
    if (!fd.valid()) return Error::posix(errno, std::string(path));
    DIR* dir = ::fdopendir(fd.release());
    if (!dir) return Error::posix(errno, std::string(path));
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// Calls `f(name, type)` for every entry of the open folder but "." and "..",
// reading the entries straight from the kernel in large batches; `type` is
// the kind the listing tells (DT_UNKNOWN where the file system does not).
template <class F>
void forEachFolderEntry(int folder, F&& f) {
    // One buffer per thread and kind of walk, made by the thread's first walk
    // of that kind. An array in the threads' own static storage would be
    // cleared, and so made resident, in every thread the program starts
    // (64 KiB times the kinds of walk), whether it walks or not.
    constexpr size_t kBufferSize = 64 * 1024;
    static thread_local std::unique_ptr<char[]> buffer;
    if (!buffer) buffer.reset(new char[kBufferSize]);
    for (;;) {
        const ssize_t n = ::getdents64(folder, buffer.get(), kBufferSize);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // the end, or an error: what was read stands
        for (ssize_t offset = 0; offset < n;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(buffer.get() + offset);
            offset += e->d_reclen;
            const char* name = e->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
            f(name, e->d_type);
        }
    }
}

}  // namespace

Result<std::vector<FolderEntry>> contentsOfDirectoryWithInfo(std::string_view path) {
    auto norm = normalizedLogical(path);
    if (!norm) return norm.error();
    Fd fd = openNormalized(*norm, O_RDONLY | O_DIRECTORY, true);
    if (!fd.valid()) return Error::posix(errno, std::string(path));
    std::vector<FolderEntry> entries;
    forEachFolderEntry(fd.get(), [&](const char* name, unsigned char) { entries.push_back(FolderEntry{name, std::nullopt}); });
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& x, const FolderEntry& y) { return x.name < y.name; });
    for (auto& entry : entries) {
        struct statx st {};
        if (::statx(fd.get(), entry.name.c_str(), AT_SYMLINK_NOFOLLOW, kStatxMask, &st) == 0)
            entry.info = infoFromStatx(st, entry.name, appendPathComponent(*norm, entry.name));
    }
    return entries;
}

// ---- reading and writing ----------------------------------------------------

Result<std::string> readFile(std::string_view path, uint64_t maxBytes) {
    // Not blocking in open: a pipe without a writer would otherwise hang here.
    Fd fd = openLogical(path, O_RDONLY | O_NONBLOCK, true);
    if (!fd.valid()) return Error::posix(errno, std::string(path));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return Error::posix(errno, std::string(path));
    if (S_ISDIR(st.st_mode)) return Error::posix(EISDIR, std::string(path));
    if (!S_ISREG(st.st_mode)) return Error::posix(EINVAL, std::string(path));
    if (static_cast<uint64_t>(st.st_size) > maxBytes) return Error::posix(EFBIG, std::string(path));
    std::string out;
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return Error::posix(errno, std::string(path));
        }
        if (n == 0) break;
        if (out.size() + static_cast<size_t>(n) > maxBytes) return Error::posix(EFBIG, std::string(path));
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

namespace {

// Private unless the caller says the file is shared: a Mac writes what lies
// in a user's Library (preferences first of all) for its owner only.
bool isUnderUserLibrary(const std::string& norm) {
    auto c = pathComponents(norm);
    if (c.size() > 4 && c[1] == "Users" && c[3] == "Library") return true;
    const std::string library = appendPathComponent(homeDirectory(), "Library");
    return norm.size() > library.size() && norm.compare(0, library.size(), library) == 0 && norm[library.size()] == '/';
}

std::string randomSuffix() {
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::string out(10, 'x');
    for (char& c : out) c = kChars[engine() % (sizeof kChars - 1)];
    return out;
}

int writeAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The hidden temporary name of writeFileAtomically beside `name`: "." + the
// name + "." + ten letters or digits. The clean-up of an interrupted run
// knows its temporaries by this name.
std::string temporaryNameBeside(const std::string& name) { return "." + name.substr(0, 200) + "." + randomSuffix(); }

bool entryExistsAt(int folder, const char* name) {
    struct stat st {};
    return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether the folder's entry `name` is the item open at `fd`.
bool entryIsOpenItem(int folder, const std::string& name, int fd) {
    struct stat byName {}, opened {};
    return ::fstatat(folder, name.c_str(), &byName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
           byName.st_dev == opened.st_dev && byName.st_ino == opened.st_ino;
}

// A new file beside `name` in the folder, with a name no one else has, held
// locked from the first moment anyone can see it: the clean-up of an
// interrupted run passes over a file someone holds. Where the file system
// can make a file without a name (O_TMPFILE) it is locked before it gets
// one; otherwise it is locked at once, and a name that another run's
// clean-up took in the instant between (it holds the lock, or has removed
// the file meanwhile) is given up for another.
Fd createTemporaryBeside(int folder, const std::string& name, mode_t mode, std::string& tmpName) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpName = temporaryNameBeside(name);
        Fd fd(::openat(folder, tmpName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            return fd;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) continue;  // taken by a clean-up, which removes it
            return fd;  // a file system without locks: written unlocked, as anywhere there
        }
        if (entryIsOpenItem(folder, tmpName, fd.get())) return fd;
        // Removed by a clean-up in the instant before it was locked.
    }
    errno = EEXIST;
    return Fd();
}

// The interruption tests' hook for atomic writes (setAtomicWriteKillForTesting):
// the process ends with SIGKILL once the temporary of its atomic write of a
// file called that name has its name, before it replaces the file.
std::atomic<bool> g_writeKillArmed{false};
std::mutex g_writeKillMutex;
std::string* g_writeKillName = nullptr;  // lives for the process

void atomicWriteFaultAfterTemporaryNamed(const std::string& finalName) {
    if (!g_writeKillArmed.load()) return;
    std::lock_guard lock(g_writeKillMutex);
    if (g_writeKillName && *g_writeKillName == finalName) ::kill(::getpid(), SIGKILL);
}

// An unnamed file in the folder, locked, or nothing where the file system
// cannot make one (the caller then names its temporary at once).
Fd createUnnamedTemporary(int folder, mode_t mode) {
    Fd fd(::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (fd.valid()) ::flock(fd.get(), LOCK_EX | LOCK_NB);  // no one else can reach it yet
    return fd;
}

// Gives the unnamed file a free temporary name beside `name`; 0 or an errno.
int nameUnnamedTemporary(int fd, int folder, const std::string& name, std::string& tmpName) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpName = temporaryNameBeside(name);
        if (::linkat(AT_FDCWD, self.c_str(), folder, tmpName.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

}  // namespace

namespace {
Result<void> writeFileAtomicallyOnce(std::string_view path, std::string_view data, std::optional<uint32_t> newFileMode,
                                     bool& temporaryVanished);
int removeWriteTemporariesAt(int folder, const std::function<bool(std::string_view finalName)>& isOurs);
}  // namespace

Result<void> writeFileAtomically(std::string_view path, std::string_view data, std::optional<uint32_t> newFileMode) {
    // The temporary can only vanish when another run's clean-up took it for
    // debris in the instant before it was locked: written again.
    for (int attempt = 0;; ++attempt) {
        bool vanished = false;
        auto written = writeFileAtomicallyOnce(path, data, newFileMode, vanished);
        if (written.ok() || !vanished || attempt == 2) return written;
    }
}

namespace {
Result<void> writeFileAtomicallyOnce(std::string_view path, std::string_view data, std::optional<uint32_t> newFileMode,
                                     bool& temporaryVanished) {
    auto parent = parentOf(path);
    if (!parent) return parent.error();
    const int folder = parent->folder.get();
    const std::string& name = parent->name;
    // What a writer of this file killed before it could finish left beside
    // it goes first (none that a living writer holds).
    const std::string stem = name.substr(0, 200);
    removeWriteTemporariesAt(folder, [&stem](std::string_view finalName) { return finalName == stem; });
    struct stat existing {};
    const bool replacesFile = ::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISREG(existing.st_mode);
    const mode_t mode = replacesFile ? (existing.st_mode & 0777)
                                     : newFileMode.value_or(isUnderUserLibrary(*normalizedLogical(path)) ? 0600 : 0644);
    // A new file gets its mode less the umask; a replaced one keeps its own exactly.
    const mode_t createMode = replacesFile ? 0600 : mode;
    // Written whole before it has a name where the file system allows: a
    // kill while writing then leaves nothing behind.
    std::string tmpName;
    Fd fd = createUnnamedTemporary(folder, createMode);
    const bool unnamed = fd.valid();
    if (!unnamed) fd = createTemporaryBeside(folder, name, createMode, tmpName);
    if (!fd.valid()) return Error::posix(errno, std::string(path));
    auto fail = [&](int err) {
        if (!tmpName.empty()) ::unlinkat(folder, tmpName.c_str(), 0);
        return Error::posix(err, std::string(path));
    };
    if (int err = writeAll(fd.get(), data)) return fail(err);
    if (replacesFile && ::fchmod(fd.get(), mode) != 0) return fail(errno);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (unnamed) {
        if (int err = nameUnnamedTemporary(fd.get(), folder, name, tmpName)) {
            // No way to name it here (no /proc): written again the usual way.
            tmpName.clear();
            fd.reset();
            fd = createTemporaryBeside(folder, name, createMode, tmpName);
            if (!fd.valid()) return Error::posix(err, std::string(path));
            if (int again = writeAll(fd.get(), data)) return fail(again);
            if (replacesFile && ::fchmod(fd.get(), mode) != 0) return fail(errno);
            if (::fsync(fd.get()) != 0) return fail(errno);
        }
    }
    atomicWriteFaultAfterTemporaryNamed(name);
    // Renamed over the name itself: a link there is replaced, not followed.
    if (::renameat(folder, tmpName.c_str(), folder, name.c_str()) != 0) {
        temporaryVanished = errno == ENOENT;
        return fail(errno);
    }
    return {};
}
}  // namespace

Result<void> createDirectory(std::string_view path, bool withIntermediates, uint32_t mode) {
    auto norm = normalizedLogical(path);
    if (!norm) return norm.error();
    // The missing folders, made from the top down: the climb stops at the
    // first folder that is there, and from then on each folder is made in
    // one just made or seen. A folder missing there has vanished meanwhile
    // (or the root itself was removed, its descriptor still open): that is
    // the failure, never a reason to climb again, which could go on for ever.
    std::vector<std::string> pending{*norm};
    bool descending = false;
    while (!pending.empty()) {
        const std::string current = pending.back();
        int err = 0;
        if (current == "/") {
            err = EEXIST;
        } else if (auto parent = parentOf(current); !parent) {
            err = static_cast<int>(parent.error().code);
        } else if (::mkdirat(parent->folder.get(), parent->name.c_str(), mode) != 0) {
            err = errno;
        }
        if (err == ENOENT && withIntermediates && !descending) {
            pending.push_back(deletingLastPathComponent(current));
            continue;
        }
        if (err == EEXIST && (withIntermediates || pending.size() > 1) && isDirectory(current)) err = 0;
        if (err) return Error::posix(err, *norm);
        pending.pop_back();
        descending = true;
    }
    return {};
}

namespace {

// Folders a removal walk keeps open at once; deeper ones are found again
// through ".." and checked to be the folder that was left.
constexpr size_t kHeldFolders = 64;

struct RemoveLevel {
    Fd fd;  // closed while far below; reopened on the way up
    dev_t device = 0;
    ino_t inode = 0;
    std::string name;  // in its parent
    std::vector<std::string> names;
    size_t index = 0;
    bool holdsMount = false;  // a mount lies below: the folder stays
};

int namesIn(int fd, std::vector<std::string>& names) {
    int copy = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copy < 0) return errno;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        int err = errno;
        ::close(copy);
        return err;
    }
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    ::closedir(dir);
    return 0;
}

// Whether the entry `name` of the folder is the root of another mount (a
// file bound over a file included).
bool isMountedEntry(int folder, const std::string& name, dev_t itemDevice) {
    Fd entry(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    return entry.valid() && isAnotherMount(entry.get(), itemDevice);
}

// Removes `name` in the folder; a folder is emptied first, walking down by
// descriptors with an explicit stack (never by recursion, never by path).
// Everything that can go goes; the first failure is the answer. The walk
// stays on the item's file system: a mount inside the item is never entered
// and stays, with every folder holding it (EBUSY); its path relative to the
// item goes into `keptMounts`.
int removeAt(int dirfd, const std::string& name, std::vector<std::string>* keptMounts = nullptr) {
    if (::unlinkat(dirfd, name.c_str(), 0) == 0) return 0;
    if (errno != EISDIR && errno != EPERM) return errno;
    const int unlinkError = errno;
    Fd top(::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // Not a folder: the file could not be unlinked, and that is the failure
    // to report (a locked file answers EPERM, which callers test for).
    if (!top.valid()) return errno == ENOTDIR || errno == ELOOP ? unlinkError : errno;

    std::vector<RemoveLevel> stack;
    int result = 0;
    auto note = [&](int err) {
        if (err && !result) result = err;
    };
    auto enter = [&](Fd fd, const std::string& n) {
        RemoveLevel level;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) return note(errno);
        if (int err = namesIn(fd.get(), level.names)) return note(err);
        level.fd = std::move(fd);
        level.device = st.st_dev;
        level.inode = st.st_ino;
        level.name = n;
        stack.push_back(std::move(level));
        if (stack.size() > kHeldFolders) stack[stack.size() - 1 - kHeldFolders].fd.reset();
    };
    enter(std::move(top), name);
    const dev_t itemDevice = stack.empty() ? 0 : stack.front().device;
    // Another file system inside the item: kept, and so is every folder on
    // the way to it.
    auto keep = [&](const std::string& n) {
        if (keptMounts) {
            std::string relative;
            for (size_t i = 1; i < stack.size(); ++i) relative += stack[i].name + "/";
            keptMounts->push_back(relative + n);
        }
        for (auto& l : stack) l.holdsMount = true;
        note(EBUSY);
    };
    while (!stack.empty()) {
        RemoveLevel& level = stack.back();
        if (level.index < level.names.size()) {
            const std::string& n = level.names[level.index++];
            if (::unlinkat(level.fd.get(), n.c_str(), 0) == 0 || errno == ENOENT) continue;
            int err = errno;
            if (err == EISDIR || err == EPERM) {
                Fd sub(::openat(level.fd.get(), n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (sub.valid()) {
                    if (isAnotherMount(sub.get(), itemDevice)) keep(n);
                    else enter(std::move(sub), n);
                    continue;
                }
                if (errno != ENOTDIR && errno != ELOOP) err = errno;
            } else if (err == EBUSY && isMountedEntry(level.fd.get(), n, itemDevice)) {
                keep(n);
                continue;
            }
            note(err);
            continue;
        }
        RemoveLevel done = std::move(stack.back());
        stack.pop_back();
        int parentFd = dirfd;
        if (!stack.empty()) {
            RemoveLevel& parent = stack.back();
            if (!parent.fd.valid()) {
                Fd up(::openat(done.fd.get(), "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                struct stat st {};
                if (!up.valid() || ::fstat(up.get(), &st) != 0 || st.st_dev != parent.device ||
                    st.st_ino != parent.inode) {
                    // Moved away meanwhile: what is above it now is not ours to remove.
                    note(ESTALE);
                    return result;
                }
                parent.fd = std::move(up);
            }
            parentFd = parent.fd.get();
        }
        if (done.holdsMount) continue;
        if (::unlinkat(parentFd, done.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) note(errno);
    }
    return result;
}

// ---- copying ----------------------------------------------------------------

constexpr size_t kCopyChunk = 1 << 20;

// Copies [from, to) of one file to the same offsets of another: by
// copy_file_range where the file systems allow it, else through a bounded
// buffer; a chunk of zeros is skipped, leaving a hole.
int copyRange(int in, int out, off_t from, off_t to, bool& useBuffer) {
    off_t inOff = from, outOff = from;
    while (inOff < to && !useBuffer) {
        const size_t want = static_cast<size_t>(std::min<off_t>(to - inOff, off_t(1) << 30));
        ssize_t n = ::copy_file_range(in, &inOff, out, &outOff, want, 0);
        if (n > 0) continue;
        if (n == 0) return 0;  // the source got shorter
        if (errno == EINTR) continue;
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF) {
            useBuffer = true;
            break;
        }
        return errno;
    }
    if (inOff >= to) return 0;
    std::vector<char> buffer(kCopyChunk);
    while (inOff < to) {
        const size_t want = static_cast<size_t>(std::min<off_t>(to - inOff, off_t(buffer.size())));
        ssize_t n = ::pread(in, buffer.data(), want, inOff);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return 0;
        const bool zeros = std::all_of(buffer.begin(), buffer.begin() + n, [](char c) { return c == 0; });
        for (ssize_t done = 0; !zeros && done < n;) {
            ssize_t w = ::pwrite(out, buffer.data() + done, size_t(n - done), inOff + done);
            if (w < 0) {
                if (errno == EINTR) continue;
                return errno;
            }
            done += w;
        }
        inOff += n;
    }
    return 0;
}

// The contents of one regular file into another, extent by extent.
int copyFileContents(int in, int out, off_t size) {
    bool useBuffer = false;
    off_t pos = 0;
    while (pos < size) {
        off_t data = ::lseek(in, pos, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) break;  // only a hole is left
            if (errno != EINVAL && errno != EOPNOTSUPP) return errno;
            data = pos;  // holes unknown here: all of it is data
        }
        if (data >= size) break;
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0 || hole > size) hole = size;
        if (int err = copyRange(in, out, data, hole, useBuffer)) return err;
        pos = hole;
    }
    return ::ftruncate(out, size) == 0 ? 0 : errno;
}

// What a copy carries beside the contents: a plain copy gives its files their
// mode; a move keeps everything a move on one volume would (extended
// attributes, and with them the simulated flags and the last-used date,
// dates, mode and, where allowed, owner) and refuses a locked item inside a
// folder, which a move on one volume would have kept in the folder.
struct CopyOptions {
    bool keepAttributes = false;
    bool refuseLocked = false;
    std::string lockedItem;                  // relative to the copied item: the refused one
    std::function<void()> afterFileCopied;   // test hook of the interruption tests
};

// Extended attributes of one open item onto another. Those this process may
// not write (another namespace) are passed over, as a user's mv does.
void copyExtendedAttributes(int in, int out) {
    ssize_t size = ::flistxattr(in, nullptr, 0);
    if (size <= 0) return;
    std::string names(static_cast<size_t>(size), '\0');
    size = ::flistxattr(in, names.data(), names.size());
    if (size <= 0) return;
    names.resize(static_cast<size_t>(size));
    std::string value;
    for (size_t at = 0; at < names.size();) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        ssize_t n = ::fgetxattr(in, name, nullptr, 0);
        if (n < 0) continue;
        value.assign(static_cast<size_t>(n), '\0');
        n = ::fgetxattr(in, name, value.data(), value.size());
        if (n < 0) continue;
        (void)::fsetxattr(out, name, value.data(), static_cast<size_t>(n), 0);
    }
}

// Owner (where this process may give it), mode and dates of an open copy.
void keepStatus(int out, const struct stat& st) {
    if (::geteuid() == 0) (void)::fchown(out, st.st_uid, st.st_gid);
    ::fchmod(out, st.st_mode & 07777);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
}

int copyFileAt(int srcDir, const std::string& srcName, int dstDir, const std::string& dstName, const CopyOptions& options) {
    Fd in(::openat(srcDir, srcName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!in.valid()) return errno;
    struct stat st {};
    if (::fstat(in.get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    Fd out(::openat(dstDir, dstName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777));
    if (!out.valid()) return errno;
    int err = copyFileContents(in.get(), out.get(), st.st_size);
    if (!err && options.keepAttributes) {
        copyExtendedAttributes(in.get(), out.get());
        keepStatus(out.get(), st);
    } else if (!err && ::fchmod(out.get(), st.st_mode & 0777) != 0) {
        err = errno;
    }
    if (err) ::unlinkat(dstDir, dstName.c_str(), 0);
    return err;
}

struct CopyLevel {
    Fd src, dst;
    struct stat st {};
    std::string relative;  // of this folder inside the copied item
    std::vector<std::string> names;
    size_t index = 0;
};

// One item (a file, a link as a link, or a whole folder) to a name that must
// be free; folders are walked with an explicit stack of descriptors.
int copyAt(int srcDir, const std::string& srcName, int dstDir, const std::string& dstName, bool& created,
           CopyOptions& options) {
    auto copyOne = [&options](int sDir, const std::string& sName, int dDir, const std::string& dName,
                              const std::string& relative, std::vector<CopyLevel>& stack) -> int {
        struct stat st {};
        if (::fstatat(sDir, sName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
        if (options.refuseLocked && !relative.empty()) {
            auto flags = fileFlagsAt(sDir, sName);
            if (flags && (*flags & kImmutableFlags)) {
                options.lockedItem = relative;
                return EPERM;
            }
        }
        if (S_ISLNK(st.st_mode)) {
            std::string target(4096, '\0');
            ssize_t n = ::readlinkat(sDir, sName.c_str(), target.data(), target.size());
            if (n < 0) return errno;
            target.resize(size_t(n));
            if (::symlinkat(target.c_str(), dDir, dName.c_str()) != 0) return errno;
            if (options.keepAttributes) {
                if (::geteuid() == 0) (void)::fchownat(dDir, dName.c_str(), st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
                const timespec times[2] = {st.st_atim, st.st_mtim};
                ::utimensat(dDir, dName.c_str(), times, AT_SYMLINK_NOFOLLOW);
            }
            return 0;
        }
        if (!S_ISDIR(st.st_mode)) {
            int err = copyFileAt(sDir, sName, dDir, dName, options);
            if (!err && options.afterFileCopied) options.afterFileCopied();
            return err;
        }
        CopyLevel level;
        level.src = Fd(::openat(sDir, sName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!level.src.valid()) return errno;
        if (int err = namesIn(level.src.get(), level.names)) return err;
        std::sort(level.names.begin(), level.names.end());
        if (::mkdirat(dDir, dName.c_str(), 0700) != 0) return errno;
        level.dst = Fd(::openat(dDir, dName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!level.dst.valid()) return errno;
        level.st = st;
        level.relative = relative;
        stack.push_back(std::move(level));
        return 0;
    };
    std::vector<CopyLevel> stack;
    if (int err = copyOne(srcDir, srcName, dstDir, dstName, "", stack)) return err;
    created = true;
    while (!stack.empty()) {
        CopyLevel& level = stack.back();
        if (level.index < level.names.size()) {
            const std::string& n = level.names[level.index++];
            const std::string relative = level.relative.empty() ? n : level.relative + "/" + n;
            if (int err = copyOne(level.src.get(), n, level.dst.get(), n, relative, stack)) return err;
            continue;
        }
        // The folder's own permissions (and dates) last, once nothing more is written into it.
        if (options.keepAttributes) {
            copyExtendedAttributes(level.src.get(), level.dst.get());
            keepStatus(level.dst.get(), level.st);
        } else {
            ::fchmod(level.dst.get(), level.st.st_mode & 07777);
        }
        stack.pop_back();
    }
    return 0;
}

std::mutex g_movedMutex;
struct MovedItem {
    uint64_t device, inode;
    std::string from, to;
};
std::vector<MovedItem>* g_movedAcrossDevices = nullptr;  // lives for the process

uint64_t deviceNumber(dev_t dev) { return (uint64_t(major(dev)) << 32) | minor(dev); }

// Hidden names of the folders in which a move across devices makes its copy;
// the clean-up of an interrupted run removes exactly these.
constexpr std::string_view kMoveCopyPrefix = ".brisqo-moving-";
// Inside such a folder: the copy, and the record written once the copy is
// whole, before it takes its real name.
constexpr const char* kMoveCopyItem = "item";
constexpr const char* kMoveRecord = ".brisqo-move";
constexpr std::string_view kMoveRecordHeader = "brisqo move 1";

bool isMoveCopyName(std::string_view name);

// What is called back while a move across devices goes.
struct MoveAcrossDevicesHooks {
    // Once the copy is whole and recorded, with its identity, before it
    // takes its real name.
    std::function<void(uint64_t device, uint64_t inode)> beforePlace;
    std::function<void()> afterFileCopied;  // the interruption tests' hook
    bool killWhenPlaced = false;            // the interruption tests' hook
};

// A move across devices, done so that an interruption never leaves a partial
// item under a real name, nor a placed copy whose original the next run
// would move again: a hidden folder is made in the destination folder and
// held locked from the moment it exists (another run's clean-up passes over
// it); the item is copied into it, keeping what a move keeps, and synced; a
// record names the original and the copy; then `place(folder, name)` gives
// the copy its real name (answering 0 or an errno, never replacing
// anything); then the original is removed, and last the hidden folder. A run
// killed after the placing leaves the record, from which the next run's
// clean-up finishes the move. Answers the errno of the first failure, with
// the copy gone.
//
// Two moves of one item at once (two runs removing one application) must not
// both copy it: each would place a copy, and one of them would then find the
// original gone under its copy or its removal. So the item is claimed from
// before its copy until its original is removed (claimItem): one move copies
// it at a time, and a move that gets the claim after another looks again and
// finds the item gone (ENOENT: taken, nothing placed). A move whose item was
// taken by someone who does not claim (a move on one device, a removal)
// while it copied places nothing either: its copy goes, and the answer is
// ENOENT. `destinationFolder` is the logical path of `destination`.
using PlaceCopy = std::function<int(int folder, const std::string& copyName)>;
Result<void> moveAcrossDevices(const ParentFolder& source, std::string_view sourcePath, int destination,
                               std::string_view destinationFolder, std::string_view destinationPath,
                               const PlaceCopy& place, const MoveAcrossDevicesHooks& hooks = {});

}  // namespace

bool isAnotherMount(int folderFd, uint64_t itemDevice) {
    struct statx st {};
    if (::statx(folderFd, "", AT_EMPTY_PATH | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO, &st) != 0) {
        struct stat plain {};
        return ::fstat(folderFd, &plain) != 0 || plain.st_dev != itemDevice;
    }
    if (makedev(st.stx_dev_major, st.stx_dev_minor) != itemDevice) return true;
    return (st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (st.stx_attributes & STATX_ATTR_MOUNT_ROOT);
}

namespace {

// A removal's failure: one that kept mounts inside the item names them.
Error removalError(int err, std::string_view path, const std::vector<std::string>& keptMounts) {
    if (keptMounts.empty()) return Error::posix(err, std::string(path));
    std::string named;
    for (size_t i = 0; i < keptMounts.size() && i < 8; ++i)
        named += (i ? ", " : "") + appendPathComponent(path, keptMounts[i]);
    if (keptMounts.size() > 8) named += " and " + std::to_string(keptMounts.size() - 8) + " more";
    // The code stays the first failure's, which callers test (a locked item's EPERM).
    return Error{kPosixErrorDomain, err,
                 std::string(path) + " was not removed whole: another file system is mounted inside it at " + named +
                     "; each mount point was kept with its files, and so were the folders holding it" +
                     (err != EBUSY ? std::string("; also: ") + std::strerror(err) : std::string()),
                 nullptr};
}

}  // namespace

Result<void> removeItem(std::string_view path) {
    if (auto r = checkMayChangeEntry(path); !r) return r;
    auto parent = parentOf(path);
    if (!parent) return parent.error();
    std::vector<std::string> keptMounts;
    if (int err = removeAt(parent->folder.get(), parent->name, &keptMounts)) return removalError(err, path, keptMounts);
    return {};
}

Result<void> copyItem(std::string_view from, std::string_view to) {
    auto src = parentOf(from);
    if (!src) return src.error();
    auto dst = parentOf(to);
    if (!dst) return dst.error();
    bool created = false;
    CopyOptions options;
    if (int err = copyAt(src->folder.get(), src->name, dst->folder.get(), dst->name, created, options)) {
        // Nothing half copied is left behind at a target this copy made.
        if (created) removeAt(dst->folder.get(), dst->name);
        return Error::posix(err, std::string(created ? from : to));
    }
    return {};
}

Result<void> renameItem(std::string_view from, std::string_view to, RenameMode mode) {
    // As on a Mac: an immutable item stays where it is, and an immutable
    // folder neither gives up nor takes in an entry.
    if (auto r = checkMayChangeEntry(from); !r) return r;
    if (auto r = checkMayChangeEntry(to, mode == RenameMode::Exchange); !r) return r;
    auto src = parentOf(from);
    if (!src) return src.error();
    auto dst = parentOf(to);
    if (!dst) return dst.error();
    const unsigned flags = mode == RenameMode::NoReplace  ? RENAME_NOREPLACE
                           : mode == RenameMode::Exchange ? RENAME_EXCHANGE
                                                          : 0u;
    if (::renameat2(src->folder.get(), src->name.c_str(), dst->folder.get(), dst->name.c_str(), flags) == 0) return {};
    int err = errno;
    if (err == EINVAL && mode == RenameMode::NoReplace) {
        // A file system without RENAME_NOREPLACE: test, then rename.
        struct stat st {};
        if (::fstatat(dst->folder.get(), dst->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            err = EEXIST;
        } else if (::renameat(src->folder.get(), src->name.c_str(), dst->folder.get(), dst->name.c_str()) == 0) {
            return {};
        } else {
            err = errno;
        }
    }
    return Error::posix(err, std::string(err == EEXIST ? to : from));
}

Result<void> moveItem(std::string_view from, std::string_view to) {
    auto moved = renameItem(from, to, RenameMode::NoReplace);
    if (moved.ok() || moved.error().code != EXDEV) return moved;
    auto src = parentOf(from);
    if (!src) return src.error();
    auto dst = parentOf(to);
    if (!dst) return dst.error();
    const std::string toFolder = deletingLastPathComponent(normalizePath(to));
    auto done = moveAcrossDevices(*src, from, dst->folder.get(), toFolder, to, [&](int folder, const std::string& copy) {
        if (::renameat2(folder, copy.c_str(), dst->folder.get(), dst->name.c_str(), RENAME_NOREPLACE) == 0) return 0;
        return errno;
    });
    if (!done) return done.error();
    return {};
}

Result<void> createSymbolicLink(std::string_view path, std::string_view target) {
    auto parent = parentOf(path);
    if (!parent) return parent.error();
    if (::symlinkat(std::string(target).c_str(), parent->folder.get(), parent->name.c_str()) != 0)
        return Error::posix(errno, std::string(path));
    return {};
}

Result<void> setModificationDate(std::string_view path, TimePoint date) {
    auto parent = parentOf(path);
    if (!parent) return parent.error();
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(date.time_since_epoch()).count();
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(ns / 1000000000);
    times[1].tv_nsec = static_cast<long>(ns % 1000000000);
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        times[1].tv_sec -= 1;
    }
    if (::utimensat(parent->folder.get(), parent->name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return Error::posix(errno, std::string(path));
    return {};
}

void setFolderLinkCountForTesting(std::string_view path, uint64_t count) {
    std::lock_guard lock(g_linkCountMutex);
    if (count <= 1) g_folderLinkCounts.erase(normalizePath(path));
    else g_folderLinkCounts[normalizePath(path)] = count;
    g_anyFolderLinkCount.store(!g_folderLinkCounts.empty(), std::memory_order_release);
}

void setOpenat2DisabledForTesting(bool disabled) { g_openat2DisabledForTesting = disabled; }

// ---- enumeration ---------------------------------------------------------------

struct DirectoryEnumerator::Impl {
    struct Entry {
        uint32_t nameBegin = 0;  // in the level's names, each followed by a NUL
        uint32_t nameSize = 0;
        unsigned char type = DT_UNKNOWN;  // as the folder listing tells it
    };
    struct Level {
        Fd fd;
        std::string logical;
        std::string names;
        std::vector<Entry> entries;
        size_t index = 0;

        std::string_view name(const Entry& e) const { return std::string_view(names).substr(e.nameBegin, e.nameSize); }
        const char* cName(const Entry& e) const { return names.c_str() + e.nameBegin; }
    };
    Options options;
    // [i < depth]: the open folders, the last one current; the levels past
    // them keep their room for the next folders read at that depth.
    std::vector<Level> stack;
    size_t depth = 0;
    // The folder last handed out (an entry of the top level), which next()
    // descends into unless skipped.
    bool pending = false;
    size_t pendingIndex = 0;
    std::string pendingPath;

    Level& top() { return stack[depth - 1]; }

    // The folder's entries, sorted by name.
    bool push(Fd fd, std::string logical) {
        if (!fd.valid()) return false;
        if (depth == stack.size()) stack.emplace_back();
        Level& level = stack[depth];
        level.names.clear();
        level.entries.clear();
        level.index = 0;
        forEachFolderEntry(fd.get(), [&](const char* name, unsigned char type) {
            if (options.skipHiddenFiles && name[0] == '.') return;
            if (options.foldersOnly && type != DT_DIR && type != DT_UNKNOWN) return;
            const size_t size = std::strlen(name);
            level.entries.push_back(Entry{uint32_t(level.names.size()), uint32_t(size), type});
            level.names.append(name, size + 1);
        });
        std::sort(level.entries.begin(), level.entries.end(),
                  [&level](const Entry& x, const Entry& y) { return level.name(x) < level.name(y); });
        level.fd = std::move(fd);
        level.logical = std::move(logical);
        ++depth;
        return true;
    }

    void pop() {
        Level& level = stack[--depth];
        level.fd.reset();
    }
};

DirectoryEnumerator::DirectoryEnumerator(std::string_view folder, Options options) : m(std::make_unique<Impl>()) {
    m->options = options;
    std::string logical = normalizePath(folder);
    m->push(openLogical(logical, O_RDONLY | O_DIRECTORY, true), logical);
}

DirectoryEnumerator::~DirectoryEnumerator() = default;

std::optional<EnumeratedItem> DirectoryEnumerator::next() {
    if (m->pending) {
        m->pending = false;
        auto& parent = m->top();
        Fd fd(::openat(parent.fd.get(), parent.cName(parent.entries[m->pendingIndex]),
                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        m->push(std::move(fd), std::move(m->pendingPath));  // unreadable: skipped, enumeration goes on
    }
    while (m->depth > 0) {
        auto& top = m->top();
        if (top.index >= top.entries.size()) {
            m->pop();
            continue;
        }
        const size_t index = top.index++;
        const std::string_view name = top.name(top.entries[index]);
        const char* cName = top.cName(top.entries[index]);
        const unsigned char listedType = top.entries[index].type;
        EnumeratedItem item;
        if ((m->options.kindOnly && listedType != DT_UNKNOWN) || (m->options.foldersByKind && listedType == DT_DIR)) {
            // The listing's kind is all the caller asks: no statx per entry.
            if (m->options.foldersOnly && listedType != DT_DIR) continue;
            if (listedType == DT_DIR || !m->options.pathsOfFoldersOnly) item.path = appendPathComponent(top.logical, name);
            item.info.type = listedType == DT_DIR   ? FileType::Directory
                             : listedType == DT_REG ? FileType::Regular
                             : listedType == DT_LNK ? FileType::Symlink
                                                    : FileType::Other;
            if (item.info.type == FileType::Directory) item.info.linkCount = folderLinkCount(item.path);
            item.info.hidden = name[0] == '.';
        } else {
            struct statx st {};
            if (::statx(top.fd.get(), cName, AT_SYMLINK_NOFOLLOW, kStatxMask, &st) != 0) continue;  // vanished
            if (m->options.foldersOnly && !S_ISDIR(st.stx_mode)) continue;
            if (S_ISDIR(st.stx_mode) || !m->options.pathsOfFoldersOnly) item.path = appendPathComponent(top.logical, name);
            item.info = infoFromStatx(st, name, item.path);
        }
        item.name = name;
        item.level = static_cast<int>(m->depth);
        bool descend = item.info.isDirectory();
        if (descend && m->options.maxLevel > 0 && item.level >= m->options.maxLevel) descend = false;
        if (descend && m->options.skipPackageDescendants && isPackageExtension(pathExtension(name))) descend = false;
        if (descend) {
            m->pending = true;
            m->pendingIndex = index;
            m->pendingPath = item.path;
        }
        return item;
    }
    return std::nullopt;
}

void DirectoryEnumerator::skipDescendants() { m->pending = false; }

// ---- temporary folder and Trash ---------------------------------------------------

namespace {

std::mutex g_tempMutex;
std::string* g_tempFolder = nullptr;             // physical = logical: a host folder
std::vector<std::string>* g_tempToRemove = nullptr;

void removeTempFolders() {
    std::lock_guard lock(g_tempMutex);
    if (!g_tempToRemove) return;
    for (const auto& folder : *g_tempToRemove) {
        Fd dfd(::open(deletingLastPathComponent(folder).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (dfd.valid()) removeAt(dfd.get(), lastPathComponent(folder));
    }
}

// The private temporary folders: "brisqo-" and mkdtemp's six letters or
// digits, each holding a mark that names the process that made it (its pid
// and start time), so that a later run can tell the folder of a run that was
// killed from one still in use.
constexpr std::string_view kTempFolderPrefix = "brisqo-";
constexpr const char* kTempFolderMark = ".brisqo-run";

bool isTempFolderName(std::string_view name) {
    if (name.size() != kTempFolderPrefix.size() + 6 || !name.starts_with(kTempFolderPrefix)) return false;
    const std::string_view suffix = name.substr(kTempFolderPrefix.size());
    return std::all_of(suffix.begin(), suffix.end(), [](unsigned char c) { return std::isalnum(c); });
}

void markTempFolderWithThisProcess(const std::string& folder) {
    // Unmarked where the start time cannot be read: such a folder is never swept.
    const auto startTime = processStartTime(::getpid());
    if (!startTime) return;
    Fd fd(::open((folder + "/" + kTempFolderMark).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.valid()) writeAll(fd.get(), std::to_string(::getpid()) + " " + std::to_string(*startTime) + "\n");
}

// The process a folder's mark names, or nothing (no mark, or not one of ours).
std::optional<ProcessIdentity> tempFolderMaker(int folder) {
    Fd mark(::openat(folder, kTempFolderMark, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!mark.valid() || ::fstat(mark.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 64) return std::nullopt;
    char text[65] = {};
    const ssize_t n = ::read(mark.get(), text, 64);
    if (n <= 0) return std::nullopt;
    long long pid = 0;
    unsigned long long startTime = 0;
    char end = 0;
    if (std::sscanf(text, "%lld %llu%c", &pid, &startTime, &end) != 3 || end != '\n' || pid <= 0) return std::nullopt;
    return ProcessIdentity{static_cast<pid_t>(pid), startTime};
}

// The host's temporary folder: TMPDIR when it names an absolute folder, else /tmp.
std::string hostTemporaryFolder() {
    const char* env = std::getenv("TMPDIR");
    if (env && env[0] == '/') {
        std::string folder = normalizePath(env);
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return folder;
    }
    return "/tmp";
}

}  // namespace

std::string temporaryDirectory() {
    std::lock_guard lock(g_tempMutex);
    struct stat st {};
    if (g_tempFolder && ::lstat(g_tempFolder->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return *g_tempFolder;
    if (!g_tempFolder) {
        g_tempFolder = new std::string;
        g_tempToRemove = new std::vector<std::string>;
        std::atexit(removeTempFolders);
    }
    const std::string base = hostTemporaryFolder();
    std::string tmpl = (base == "/" ? std::string() : base) + "/" + std::string(kTempFolderPrefix) + "XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        // Nothing writable: the shared folder itself, never a guessed name.
        *g_tempFolder = base;
    } else {
        *g_tempFolder = tmpl;
        g_tempToRemove->push_back(tmpl);
        markTempFolderWithThisProcess(tmpl);
    }
    // The machine's own folder, whatever the tree holds at that path.
    addHostFolder(*g_tempFolder);
    return *g_tempFolder;
}

int removeTemporaryFoldersOfEndedRuns(std::string_view hostFolder) {
    // Whether a process still runs is read from the process table: where it
    // cannot be read, nothing is taken for ended.
    if (!processStartTime(::getpid())) return 0;
    const std::string folder = hostFolder.empty() ? hostTemporaryFolder() : normalizePath(hostFolder);
    std::string own;
    {
        std::lock_guard lock(g_tempMutex);
        if (g_tempFolder) own = *g_tempFolder;
    }
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return 0;
    std::vector<std::string> names;
    forEachFolderEntry(fd.get(), [&](const char* name, unsigned char) {
        if (isTempFolderName(name)) names.emplace_back(name);
    });
    int removed = 0;
    for (const auto& name : names) {
        if (appendPathComponent(folder, name) == own) continue;
        struct stat seen {};
        if (::fstatat(fd.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(seen.st_mode) ||
            seen.st_uid != ::geteuid())
            continue;
        Fd item(::openat(fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat opened {};
        if (!item.valid() || ::fstat(item.get(), &opened) != 0 || opened.st_ino != seen.st_ino ||
            opened.st_dev != seen.st_dev)
            continue;
        auto maker = tempFolderMaker(item.get());
        if (!maker || isProcessRunning(*maker)) continue;
        if (removeAt(fd.get(), name) == 0) ++removed;
    }
    return removed;
}

namespace {

// The interruption tests' hook (setTrashFaultForTesting): the N-th move to
// the Trash is killed before it starts, killed while it copies, killed once
// its copy is placed, or fails with an error.
struct TrashFault {
    long at = 0;
    int error = 0;  // -1: kill before, -2: kill while copying, -3: kill once placed
    std::string name;  // counts only the moves of items of that name, when given
};

std::mutex g_trashFaultMutex;
TrashFault g_trashFault;

std::atomic<bool> g_trashCrossDeviceForTesting{false};

bool trashIsTreatedAsOtherDevice() { return g_trashCrossDeviceForTesting.load(); }

// Counts the moves; answers the error to fail this one with, or 0, the
// signal it sends itself while it copies (0 for none), and whether it is to
// be killed once its copy is placed.
int trashFaultBeforeMove(std::string_view path, int& signalWhileCopying, bool& killWhenPlaced) {
    TrashFault fault;
    {
        std::lock_guard lock(g_trashFaultMutex);
        fault = g_trashFault;
    }
    static std::atomic<long> moves{0};
    signalWhileCopying = 0;
    killWhenPlaced = false;
    if (fault.at == 0 || (!fault.name.empty() && lastPathComponent(path) != fault.name)) return 0;
    if (moves.fetch_add(1) + 1 != fault.at) return 0;
    if (fault.error == -1) ::kill(::getpid(), SIGKILL);
    if (fault.error == -2 || fault.error == -4) {
        signalWhileCopying = fault.error == -2 ? SIGKILL : SIGSTOP;
        return 0;
    }
    if (fault.error == -3) {
        killWhenPlaced = true;
        return 0;
    }
    return fault.error;
}

std::mutex g_moveObserverMutex;
std::function<void(CrossDeviceMoveStage)>* g_moveObserver = nullptr;  // lives for the process

void observeMove(CrossDeviceMoveStage stage) {
    std::function<void(CrossDeviceMoveStage)> observer;
    {
        std::lock_guard lock(g_moveObserverMutex);
        if (g_moveObserver) observer = *g_moveObserver;
    }
    if (observer) observer(stage);
}

bool isMoveCopyName(std::string_view name) {
    if (name.size() != kMoveCopyPrefix.size() + 10 || name.substr(0, kMoveCopyPrefix.size()) != kMoveCopyPrefix)
        return false;
    return std::all_of(name.begin() + kMoveCopyPrefix.size(), name.end(),
                       [](unsigned char c) { return std::isalnum(c); });
}

void rememberMoveAcrossDevices(uint64_t device, uint64_t inode, std::string from, std::string to) {
    std::lock_guard lock(g_movedMutex);
    if (!g_movedAcrossDevices) g_movedAcrossDevices = new std::vector<MovedItem>;
    g_movedAcrossDevices->push_back(MovedItem{device, inode, std::move(from), std::move(to)});
}

// The hidden folder of a move across devices, made free and held: locked
// before anything is put in it. A name that another run's clean-up took in
// the instant before the lock (it holds the lock, or has removed the empty
// folder meanwhile) is left to it, and another is made.
int makeMoveHolder(int destination, std::string& name, Fd& holder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(kMoveCopyPrefix) + randomSuffix();
        if (::mkdirat(destination, name.c_str(), 0700) != 0) {
            if (errno == EEXIST) continue;
            return errno;
        }
        observeMove(CrossDeviceMoveStage::HolderMade);
        holder = Fd(::openat(destination, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!holder.valid()) continue;
        if (::flock(holder.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) continue;
            return 0;  // a file system without locks: held by nothing, as anywhere there
        }
        if (entryIsOpenItem(destination, name, holder.get())) return 0;
    }
    return EEXIST;
}

// The record of a move: what the original was and what the copy is, then
// the original's path (to the end, so that any name fits).
std::string moveRecord(std::string_view sourcePath, const struct stat& original, const struct stat& copy) {
    return std::string(kMoveRecordHeader) + "\n" + std::to_string(deviceNumber(original.st_dev)) + " " +
           std::to_string(original.st_ino) + " " + std::to_string(deviceNumber(copy.st_dev)) + " " +
           std::to_string(copy.st_ino) + "\n" + normalizePath(sourcePath);
}

// An entry of a folder anyone of the user's may have planted something in,
// opened only when it is a folder or a regular file, looked at before it is
// opened and opened without waiting: a pipe or a device under a name of ours
// is never opened (a pipe without a writer would block the opening for ever),
// and an entry swapped for something else in between is passed over.
Fd openFolderOrFileEntry(int folder, const std::string& name) {
    struct stat seen {};
    if (::fstatat(folder, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) return Fd();
    if (!S_ISDIR(seen.st_mode) && !S_ISREG(seen.st_mode)) return Fd();
    Fd item(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (!item.valid() || ::fstat(item.get(), &opened) != 0 || opened.st_dev != seen.st_dev ||
        opened.st_ino != seen.st_ino || (opened.st_mode & S_IFMT) != (seen.st_mode & S_IFMT))
        return Fd();
    return item;
}

// A move whose copy took its real name before a kill, as its record says.
struct RecordedMove {
    uint64_t originalDevice = 0, originalInode = 0, copyDevice = 0, copyInode = 0;
    std::string originalPath;  // logical
};

std::optional<RecordedMove> readMoveRecord(int holder) {
    Fd fd(::openat(holder, kMoveRecord, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 8192) return std::nullopt;
    std::string text(static_cast<size_t>(st.st_size), '\0');
    if (::pread(fd.get(), text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return std::nullopt;
    const size_t first = text.find('\n');
    const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
    if (second == std::string::npos || text.compare(0, first, kMoveRecordHeader) != 0) return std::nullopt;
    RecordedMove move;
    unsigned long long numbers[4] = {};
    char end = 0;
    const std::string identities = text.substr(first + 1, second - first - 1) + "\n";
    if (std::sscanf(identities.c_str(), "%llu %llu %llu %llu%c", &numbers[0], &numbers[1], &numbers[2], &numbers[3],
                    &end) != 5 || end != '\n')
        return std::nullopt;
    move.originalDevice = numbers[0];
    move.originalInode = numbers[1];
    move.copyDevice = numbers[2];
    move.copyInode = numbers[3];
    move.originalPath = text.substr(second + 1);
    if (move.originalPath.empty() || move.originalPath[0] != '/') return std::nullopt;
    return move;
}

// Finishes a move that a kill cut short after its copy took its real name
// in `folder` (logical path `folderPath`): the original, only while it is
// still the very item the record names, is removed as the move would have
// removed it, and the move is remembered so that this run's log of a killed
// pass says where the item went. Nothing is removed when the copy is not
// there any more.
void finishRecordedMove(int folder, std::string_view folderPath, const RecordedMove& move) {
    std::optional<std::string> placed;
    Fd listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.valid()) return;
    forEachFolderEntry(listing.get(), [&](const char* name, unsigned char) {
        struct stat st {};
        if (!placed && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            deviceNumber(st.st_dev) == move.copyDevice && st.st_ino == move.copyInode)
            placed = appendPathComponent(normalizePath(folderPath), name);
    });
    if (!placed) return;
    rememberMoveAcrossDevices(move.originalDevice, move.originalInode, move.originalPath, *placed);
    auto parent = parentOf(move.originalPath);
    struct stat st {};
    if (!parent || ::fstatat(parent->folder.get(), parent->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        deviceNumber(st.st_dev) != move.originalDevice || st.st_ino != move.originalInode)
        return;
    const int err = removeAt(parent->folder.get(), parent->name);
    systemLog("finished the move of " + move.originalPath + " to " + *placed + " that an interrupted run began" +
              (err ? std::string(": the original could not be removed: ") + std::strerror(err) : std::string()));
}

// ---- claims on the items that moves across devices copy
//
// A claim is an exclusive flock(2) on a file named after the item's device
// and inode, in the user's folder of claims: so the user's moves of one item
// follow one another whatever their destination. The file is made when
// missing and removed by its holder while still held, so a waiter that then
// gets the lock of a file that no longer has the name takes the claim again.
// A killed holder's lock goes with it, and the file it leaves holds nothing:
// the next clean-up removes it, as does the next holder.
//
// The folder lies beside the program's journals, in the user's own data
// folder inside the tree: every process of the user finds the same one
// whatever its environment (a temporary folder differs between a terminal
// and the desktop), and no other user can make it first, as anyone can in a
// shared temporary folder.
constexpr std::string_view kClaimFolder = "Library/Application Support/com.quorvel.Brisqo-Pro/.claims";
constexpr std::string_view kClaimPrefix = "claim-";

// Why the moves of this process go unclaimed: said in the system log once
// for as long as it lasts (again when the reason changes, or comes back
// after claims could be had), as each move goes on as it would alone.
std::mutex g_claimsUnusableMutex;
std::string* g_claimsUnusableSaid = nullptr;  // lives for the process

void noteClaimsUnusable(const std::optional<std::string>& why) {
    std::lock_guard lock(g_claimsUnusableMutex);
    if (!g_claimsUnusableSaid) g_claimsUnusableSaid = new std::string;
    if (!why) {
        g_claimsUnusableSaid->clear();
        return;
    }
    if (*g_claimsUnusableSaid == *why) return;
    *g_claimsUnusableSaid = *why;
    systemLog("moves across devices go unclaimed, so another run of the user may copy the same item: " + *why);
}

// The user's folder of claims, made (mode 0700) when missing and `make`; or
// why not: it is missing, or not the user's alone (a link, another user's,
// one others can write in).
std::string claimFolderPath() { return appendPathComponent(homeDirectory(), kClaimFolder); }

Result<Fd> openClaimFolder(bool make) {
    const std::string path = claimFolderPath();
    if (make) {
        if (auto made = createDirectory(deletingLastPathComponent(path)); !made) return made.error();
        auto parent = parentOf(path);
        if (!parent) return parent.error();
        if (::mkdirat(parent->folder.get(), parent->name.c_str(), 0700) != 0 && errno != EEXIST)
            return Error::posix(errno, path);
    }
    Fd folder = openLogical(path, O_RDONLY | O_DIRECTORY, false);
    if (!folder.valid()) return Error::posix(errno, path);
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0) return Error::posix(errno, path);
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Error{kPosixErrorDomain, EPERM,
                     path + " is not the user's alone (another user owns it or can write in it)", nullptr};
    return folder;
}

struct ItemClaim {
    Fd folder;
    std::string name;
    Fd lock;

    ~ItemClaim() { release(); }
    void release() {
        if (lock.valid() && entryIsOpenItem(folder.get(), name, lock.get())) ::unlinkat(folder.get(), name.c_str(), 0);
        lock.reset();
    }
};

// Takes the claim of the item with that device and inode. While another
// holds it: with a waiter, waits as the waiter does (and answers its error
// when it gives up); without, answers EWOULDBLOCK. Where no claim can be had
// (no usable folder of claims, no locks on its file system) the answer is
// success with nothing held, said in the system log: the move goes as it
// would alone.
Result<void> claimItem(uint64_t device, uint64_t inode, FileChangeLock::Waiter* waiter, ItemClaim& claim) {
    claim.release();
    auto folder = openClaimFolder(true);
    if (!folder) {
        noteClaimsUnusable(folder.error().message);
        return {};
    }
    claim.folder = std::move(*folder);
    claim.name = std::string(kClaimPrefix) + std::to_string(device) + "-" + std::to_string(inode);
    const auto unusable = [&](int err) {
        noteClaimsUnusable("a claim in " + claimFolderPath() + ": " + std::strerror(err));
        return Result<void>();
    };
    for (int attempt = 0; attempt < 1000; ++attempt) {
        Fd fd(::openat(claim.folder.get(), claim.name.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                       0600));
        if (!fd.valid()) return unusable(errno);
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK) return unusable(errno);
            if (!waiter) return Error::posix(EWOULDBLOCK, claim.name);
            observeMove(CrossDeviceMoveStage::WaitingForClaim);
            if (auto got = waiter->lockExclusive(fd.get()); !got) {
                if (got.error().domain == kFileChangeLockErrorDomain) return got.error();
                return unusable(static_cast<int>(got.error().code));
            }
        }
        if (entryIsOpenItem(claim.folder.get(), claim.name, fd.get())) {
            claim.lock = std::move(fd);
            noteClaimsUnusable(std::nullopt);
            return {};
        }
    }
    return {};
}

// Claims no one holds: removed (their holders were killed). Answers nothing;
// they are not what a clean-up counts.
void removeFreeClaims() {
    auto opened = openClaimFolder(false);
    if (!opened) return;
    Fd folder = std::move(*opened);
    std::vector<std::string> names;
    forEachFolderEntry(folder.get(), [&](const char* name, unsigned char) {
        if (std::string_view(name).starts_with(kClaimPrefix)) names.emplace_back(name);
    });
    for (const auto& name : names) {
        Fd fd = openFolderOrFileEntry(folder.get(), name);
        if (!fd.valid() || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (entryIsOpenItem(folder.get(), name, fd.get())) removeAt(folder.get(), name);
    }
}

// Under the claim of an item that is still at its place: a move of this
// very item that a killed run had already placed in the destination (its
// record names the item, and its copy has left the hidden folder) is
// finished as the clean-up finishes it, and its hidden folder goes unless
// someone holds it. The caller then finds the item gone, unless that copy is
// no longer there either.
void finishPlacedMovesOf(int destination, std::string_view destinationFolder, std::string_view sourcePath,
                         const struct stat& item) {
    Fd listing(::openat(destination, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!listing.valid()) return;
    std::vector<std::string> names;
    forEachFolderEntry(listing.get(), [&](const char* name, unsigned char) {
        if (isMoveCopyName(name)) names.emplace_back(name);
    });
    const std::string original = normalizePath(sourcePath);
    for (const auto& name : names) {
        Fd holder = openFolderOrFileEntry(destination, name);
        struct stat st {};
        if (!holder.valid() || ::fstat(holder.get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
            entryExistsAt(holder.get(), kMoveCopyItem))
            continue;
        auto move = readMoveRecord(holder.get());
        if (!move || move->originalDevice != deviceNumber(item.st_dev) || move->originalInode != item.st_ino ||
            move->originalPath != original)
            continue;
        finishRecordedMove(destination, destinationFolder, *move);
        if (::flock(holder.get(), LOCK_EX | LOCK_NB) == 0 && entryIsOpenItem(destination, name, holder.get()))
            removeAt(destination, name);
    }
}

Result<void> moveAcrossDevices(const ParentFolder& source, std::string_view sourcePath, int destination,
                               std::string_view destinationFolder, std::string_view destinationPath,
                               const PlaceCopy& place, const MoveAcrossDevicesHooks& hooks) {
    struct stat original {};
    if (::fstatat(source.folder.get(), source.name.c_str(), &original, AT_SYMLINK_NOFOLLOW) != 0)
        return Error::posix(errno, std::string(sourcePath));
    const auto gone = [&] { return Error::posix(ENOENT, std::string(sourcePath)); };
    // Whether the name still holds the item claimed.
    const auto stillThere = [&] {
        struct stat now {};
        return ::fstatat(source.folder.get(), source.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
               now.st_dev == original.st_dev && now.st_ino == original.st_ino;
    };
    ItemClaim claim;
    // A holder that copies is waited for however long its copy takes; one
    // stopped past the bound (Ctrl-Z) copies nothing, and its item is left
    // to it: this move fails naming it and places nothing.
    FileChangeLock::Waiter waiting(FileChangeLockWait::Holding::Move, std::string(sourcePath),
                                   FileChangeLock::Waiter::Counting::WhileHolderStopped);
    for (int attempt = 0;; ++attempt) {
        if (auto claimed = claimItem(deviceNumber(original.st_dev), original.st_ino, &waiting, claim); !claimed)
            return claimed.error();
        observeMove(CrossDeviceMoveStage::Claimed);
        struct stat now {};
        if (::fstatat(source.folder.get(), source.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return gone();
            return Error::posix(errno, std::string(sourcePath));
        }
        if (now.st_dev == original.st_dev && now.st_ino == original.st_ino) break;
        // Another item has the name by now (the claimed one was taken): that
        // one is what the path names, and is claimed in its turn.
        if (attempt == 100) return Error::posix(EBUSY, std::string(sourcePath));
        original = now;
    }
    finishPlacedMovesOf(destination, destinationFolder, sourcePath, original);
    if (!stillThere()) return gone();

    std::string holderName;
    Fd holder;
    if (int err = makeMoveHolder(destination, holderName, holder)) return Error::posix(err, std::string(destinationPath));
    observeMove(CrossDeviceMoveStage::HolderLocked);
    auto discard = [&] { removeAt(destination, holderName); };
    CopyOptions options;
    options.keepAttributes = true;
    options.refuseLocked = true;
    bool copiedAny = false;
    options.afterFileCopied = [&] {
        if (!copiedAny) observeMove(CrossDeviceMoveStage::FileCopied);
        copiedAny = true;
        if (hooks.afterFileCopied) hooks.afterFileCopied();
    };
    bool created = false;
    if (int err = copyAt(source.folder.get(), source.name, holder.get(), kMoveCopyItem, created, options)) {
        discard();
        // Taken from under the copy: gone, not a failure of this move.
        if (!stillThere()) return gone();
        if (!options.lockedItem.empty())
            return Error::posix(err, appendPathComponent(sourcePath, options.lockedItem));
        return Error::posix(err, std::string(created || err == EPERM ? sourcePath : destinationPath));
    }
    // A copy without files (a link, empty folders) is made now.
    if (!copiedAny && hooks.afterFileCopied) hooks.afterFileCopied();
    // Complete on the disk, and recorded, before it takes the real name
    // (syncfs needs an opened folder, not a path descriptor).
    struct stat copy {};
    auto failed = [&](int err) {
        discard();
        return Error::posix(err, std::string(destinationPath));
    };
    if (::fstatat(holder.get(), kMoveCopyItem, &copy, AT_SYMLINK_NOFOLLOW) != 0) return failed(errno);
    {
        Fd record(::openat(holder.get(), kMoveRecord, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!record.valid()) return failed(errno);
        if (int err = writeAll(record.get(), moveRecord(sourcePath, original, copy))) return failed(err);
    }
    if (::syncfs(holder.get()) != 0) return failed(errno);
    if (hooks.beforePlace) hooks.beforePlace(deviceNumber(copy.st_dev), copy.st_ino);
    // Taken meanwhile: the copy would be a second one of an item that has
    // gone elsewhere, and is not placed.
    if (!stillThere()) {
        discard();
        return gone();
    }
    if (int err = place(holder.get(), kMoveCopyItem)) {
        discard();
        return Error::posix(err, std::string(err == EEXIST ? destinationPath : sourcePath));
    }
    // The name on the disk before the original goes.
    if (Fd readable(::openat(destination, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)); readable.valid())
        ::fsync(readable.get());
    observeMove(CrossDeviceMoveStage::Placed);
    if (hooks.killWhenPlaced) ::kill(::getpid(), SIGKILL);
    // The original goes last; what cannot go is reported, the copy stays
    // placed. An original someone else removed meanwhile is gone all the
    // same: the item is the placed copy.
    std::vector<std::string> keptMounts;
    const int err = removeAt(source.folder.get(), source.name, &keptMounts);
    removeAt(destination, holderName);
    if (err == ENOENT && !entryExistsAt(source.folder.get(), source.name.c_str())) return {};
    if (err) return removalError(err, sourcePath, keptMounts);
    return {};
}

}  // namespace

std::optional<std::string> crossDeviceMoveDestination(uint64_t device, uint64_t inode, std::string_view originalPath) {
    std::lock_guard lock(g_movedMutex);
    if (!g_movedAcrossDevices) return std::nullopt;
    for (auto it = g_movedAcrossDevices->rbegin(); it != g_movedAcrossDevices->rend(); ++it)
        if (it->device == device && it->inode == inode && it->from == originalPath) return it->to;
    return std::nullopt;
}

void setTrashCrossDeviceForTesting(bool crossDevice) { g_trashCrossDeviceForTesting = crossDevice; }

bool setTrashFaultForTesting(std::string_view fault) {
    TrashFault f;
    const size_t colon = fault.find(':');
    long at = 0;
    if (colon != std::string_view::npos && colon > 0 && colon <= 9 &&
        fault.substr(0, colon).find_first_not_of("0123456789") == std::string_view::npos)
        at = std::stol(std::string(fault.substr(0, colon)));
    std::string_view kind = colon == std::string_view::npos ? std::string_view() : fault.substr(colon + 1);
    if (const size_t named = kind.find('@'); named != std::string_view::npos) {
        f.name = std::string(kind.substr(named + 1));
        kind = kind.substr(0, named);
    }
    f.error = kind == "kill"           ? -1
              : kind == "kill-copying" ? -2
              : kind == "kill-placed"  ? -3
              : kind == "stop-copying" ? -4
              : kind == "ENOSPC"       ? ENOSPC
              : kind == "EIO"          ? EIO
                                       : 0;
    if (at < 1 || !f.error) f = TrashFault{};
    else f.at = at;
    std::lock_guard lock(g_trashFaultMutex);
    g_trashFault = f;
    return f.at != 0;
}

void setAtomicWriteKillForTesting(std::string_view fileName) {
    std::lock_guard lock(g_writeKillMutex);
    if (!g_writeKillName) g_writeKillName = new std::string;
    *g_writeKillName = std::string(fileName);
    g_writeKillArmed = !fileName.empty();
}

void setCrossDeviceMoveObserverForTesting(std::function<void(CrossDeviceMoveStage)> observer) {
    std::lock_guard lock(g_moveObserverMutex);
    if (!g_moveObserver) g_moveObserver = new std::function<void(CrossDeviceMoveStage)>;
    *g_moveObserver = std::move(observer);
}

namespace {

// The user's Trash, opened: a real folder (never a link, which could send
// the user's files anywhere), owned by the user. A missing Trash is made for
// the user alone. The errors name the Trash. The folder holding it stays
// open, so that the Trash's name can be looked at again before each move.
struct OpenedTrash {
    Fd parent;
    std::string name;
    Fd fd;
    dev_t device = 0;
    ino_t inode = 0;
    std::optional<uint32_t> flags;
    std::chrono::steady_clock::time_point opened;
};

Result<OpenedTrash> openUsersTrash(const std::string& trash) {
    auto parent = parentOf(trash);
    if (!parent) return Error::posix(parent.error().code, trash);
    const int folder = parent->folder.get();
    const std::string& name = parent->name;
    struct stat st {};
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return Error::posix(errno, trash);
        if (::mkdirat(folder, name.c_str(), 0700) != 0 && errno != EEXIST) return Error::posix(errno, trash);
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Error::posix(errno, trash);
    }
    auto refused = [&](int code, const char* why) {
        return Error{kPosixErrorDomain, code,
                     "The Trash " + trash + " " + why + "; nothing was moved to it: " + std::strerror(code), nullptr};
    };
    if (S_ISLNK(st.st_mode)) return refused(ENOTDIR, "is a symbolic link, not a folder");
    if (!S_ISDIR(st.st_mode)) return refused(ENOTDIR, "is not a folder");
    if (st.st_uid != ::getuid()) return refused(EACCES, "belongs to another user");
    Fd fd(::openat(folder, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (!fd.valid() || ::fstat(fd.get(), &opened) != 0) return Error::posix(errno, trash);
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return refused(ENOTDIR, "was replaced meanwhile");
    OpenedTrash result;
    result.flags = fileFlagsAt(fd.get(), "");
    result.parent = std::move(parent->folder);
    result.name = name;
    result.fd = std::move(fd);
    result.device = opened.st_dev;
    result.inode = opened.st_ino;
    result.opened = std::chrono::steady_clock::now();
    return result;
}

// Whether the Trash's own permissions keep an item out: then it is the
// Trash that the error names.
bool trashRefusesEntries(int trash) { return ::access(descriptorPath(trash).c_str(), W_OK | X_OK) != 0; }

// How long what a TrashMover opened is used before it is opened again.
constexpr std::chrono::seconds kHeldFolderLifetime{1};
// At most this many item folders are held (a list of items from many
// folders in turn reopens the oldest).
constexpr size_t kMaxHeldFolders = 128;

}  // namespace

struct TrashMover::Impl {
    struct Folder {
        Fd fd;
        std::optional<uint32_t> flags;  // of the folder itself
        std::chrono::steady_clock::time_point opened;
    };
    std::string root;  // the root the folders were opened in
    std::unordered_map<std::string, Folder> folders;
    std::unordered_map<std::string, OpenedTrash> trashes;

    static bool fresh(std::chrono::steady_clock::time_point opened) {
        return std::chrono::steady_clock::now() - opened < kHeldFolderLifetime;
    }

    void forgetIfRootChanged() {
        const std::string& current = rootFolder();
        if (current == root) return;
        folders.clear();
        trashes.clear();
        root = current;
    }

    // The folder of an item, held or opened now; nothing when it cannot be
    // opened. Held by "tree:" or "host:" and the logical path.
    Folder* folder(const std::string& key, bool inRoot, bool& openedNow) {
        openedNow = false;
        auto it = folders.find(key);
        if (it != folders.end() && fresh(it->second.opened)) return &it->second;
        if (it != folders.end()) folders.erase(it);
        Fd fd = openNormalized(key.substr(key.find(':') + 1), O_PATH | O_DIRECTORY, true, 0, inRoot);
        if (!fd.valid()) return nullptr;
        if (folders.size() >= kMaxHeldFolders) {
            auto oldest = std::min_element(folders.begin(), folders.end(), [](const auto& a, const auto& b) {
                return a.second.opened < b.second.opened;
            });
            folders.erase(oldest);
        }
        Folder entry;
        entry.flags = fileFlagsAt(fd.get(), "");
        entry.fd = std::move(fd);
        entry.opened = std::chrono::steady_clock::now();
        openedNow = true;
        return &folders.insert_or_assign(key, std::move(entry)).first->second;
    }

    bool holds(const std::string& path) const {
        auto it = trashes.find(path);
        return it != trashes.end() && fresh(it->second.opened);
    }

    // The Trash, checked: a held one whose name still names that very folder,
    // a real one of the user's, or one opened and checked anew.
    Result<OpenedTrash*> trash(const std::string& path) {
        auto it = trashes.find(path);
        if (it != trashes.end() && fresh(it->second.opened)) {
            struct stat st {};
            const OpenedTrash& held = it->second;
            if (::fstatat(held.parent.get(), held.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
                st.st_dev == held.device && st.st_ino == held.inode && st.st_uid == ::getuid())
                return &it->second;
        }
        if (it != trashes.end()) trashes.erase(it);
        auto opened = openUsersTrash(path);
        if (!opened) return opened.error();
        return &trashes.insert_or_assign(path, std::move(*opened)).first->second;
    }
};

TrashMover::TrashMover() : m(std::make_unique<Impl>()) {}
TrashMover::~TrashMover() = default;

void TrashMover::release() {
    m->folders.clear();
    m->trashes.clear();
}

Result<std::string> TrashMover::move(std::string_view path, std::string_view trashFolder,
                                     const std::function<void()>& beforeMove,
                                     const std::function<void(uint64_t device, uint64_t inode)>& beforePlace) {
    // The item is looked at, checked for flags and renamed by its name in
    // its opened folder, never followed, and never over an entry already in
    // the Trash.
    m->forgetIfRootChanged();
    auto norm = normalizedLogical(path);
    if (!norm || *norm == "/") return Error::posix(ENOENT, std::string(path));
    const std::string name = lastPathComponent(*norm);
    // The item decides where its folder is: the folder holding a host folder
    // (the private temporary one) is the machine's, not the tree's.
    const bool inRoot = resolvesInRoot(*norm);
    const std::string folderPath = (inRoot ? "tree:" : "host:") + deletingLastPathComponent(*norm);
    bool openedNow = false;
    Impl::Folder* folder = m->folder(folderPath, inRoot, openedNow);
    struct statx st {};
    auto lookAt = [&] {
        return folder &&
               ::statx(folder->fd.get(), name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO, &st) == 0;
    };
    bool found = lookAt();
    if (!found && folder && !openedNow) {
        // Not in the folder held: perhaps another folder has its path now.
        m->folders.erase(folderPath);
        folder = m->folder(folderPath, inRoot, openedNow);
        found = lookAt();
    }
    if (!found) return Error::posix(ENOENT, std::string(path));
    auto trashNorm = normalizedLogical(trashFolder);
    if (!trashNorm) return trashNorm.error();
    if (beforeMove) beforeMove();
    int signalWhileCopying = 0;
    bool killWhenPlaced = false;
    if (int injected = trashFaultBeforeMove(path, signalWhileCopying, killWhenPlaced))
        return Error::posix(injected, std::string(path));
    // Gone meanwhile: nothing to move, and no Trash made for it (a Trash held
    // already is not made: the rename finds the item gone).
    if (beforeMove && !m->holds(*trashNorm) && !lookAt()) return Error::posix(ENOENT, std::string(path));
    auto opened = m->trash(*trashNorm);
    if (!opened) return opened.error();
    const int trash = (*opened)->fd.get();
    const int source = folder->fd.get();
    // As on a Mac: an immutable item stays where it is, and an immutable
    // folder neither gives up nor takes in an entry.
    auto immutable = [](std::optional<uint32_t> flags) { return flags && (*flags & kImmutableFlags); };
    const bool isLink = (st.stx_mode & S_IFMT) == S_IFLNK;
    if (immutable(isLink ? fileFlagsAt(source, name) : fileFlagsOfNonLinkAt(source, name)) || immutable(folder->flags))
        return Error::posix(EPERM, std::string(path));
    if (immutable((*opened)->flags)) return Error::posix(EPERM, appendPathComponent(*trashNorm, name));
    const std::string stem = deletingPathExtension(name);
    const std::string ext = pathExtension(name);
    auto nameFor = [&](int n) { return n == 1 ? name : stem + " " + std::to_string(n) + (ext.empty() ? "" : "." + ext); };
    const bool acrossDevices = trashIsTreatedAsOtherDevice();
    for (int n = 1;; ++n) {
        const std::string candidate = nameFor(n);
        int err = EXDEV;
        if (!acrossDevices) {
            if (::renameat2(source, name.c_str(), trash, candidate.c_str(), RENAME_NOREPLACE) == 0)
                return appendPathComponent(*trashNorm, candidate);
            err = errno;
            if (err == EINVAL) {
                // A file system without the no-overwrite rename: test, then rename.
                struct stat existing {};
                if (::fstatat(trash, candidate.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) err = EEXIST;
                else if (::renameat(source, name.c_str(), trash, candidate.c_str()) == 0)
                    return appendPathComponent(*trashNorm, candidate);
                else err = errno;
            }
        }
        if (err == EEXIST) continue;  // taken (perhaps only just now): the next free name
        if (err != EXDEV) {
            if ((err == EACCES || err == EPERM) && trashRefusesEntries(trash)) return Error::posix(err, *trashNorm);
            return Error::posix(err, std::string(path));
        }
        // Another device: copied into the Trash, placed under the first free
        // name, then the original removed.
        if (trashRefusesEntries(trash)) return Error::posix(EACCES, *trashNorm);
        ParentFolder sourceFolder{Fd(::fcntl(source, F_DUPFD_CLOEXEC, 0)), name};
        if (!sourceFolder.folder.valid()) return Error::posix(errno, std::string(path));
        std::string placedAt;
        MoveAcrossDevicesHooks hooks;
        hooks.beforePlace = beforePlace;
        // Sent to the copying thread itself: a signal sent to the process
        // goes to its first thread, and a stop takes effect only once that
        // thread runs, while this one would go on copying, perhaps to the end
        // of the move. This thread stops, or ends with the process, before
        // it copies anything more.
        if (signalWhileCopying)
            hooks.afterFileCopied = [signalWhileCopying, sent = false]() mutable {
                if (!std::exchange(sent, true)) ::pthread_kill(::pthread_self(), signalWhileCopying);
            };
        hooks.killWhenPlaced = killWhenPlaced;
        auto moved = moveAcrossDevices(
            sourceFolder, path, trash, *trashNorm, *trashNorm,
            [&](int from, const std::string& copy) {
                for (int k = n;; ++k) {
                    const std::string free = nameFor(k);
                    if (::renameat2(from, copy.c_str(), trash, free.c_str(), RENAME_NOREPLACE) == 0) {
                        placedAt = appendPathComponent(*trashNorm, free);
                        return 0;
                    }
                    if (errno != EEXIST) return errno;
                }
            },
            hooks);
        if (!moved) return moved.error();
        rememberMoveAcrossDevices(deviceNumber(makedev(st.stx_dev_major, st.stx_dev_minor)), st.stx_ino,
                                  normalizePath(path), placedAt);
        return placedAt;
    }
}

Result<std::string> trashItem(std::string_view path, std::string_view trashFolder) {
    return TrashMover().move(path, trashFolder);
}

Result<int> removeInterruptedMoveCopies(std::string_view folder) {
    Fd fd = openLogical(folder, O_RDONLY | O_DIRECTORY, false);
    if (!fd.valid()) return errno == ENOENT ? Result<int>(0) : Result<int>(Error::posix(errno, std::string(folder)));
    std::vector<std::string> names;
    forEachFolderEntry(fd.get(), [&](const char* name, unsigned char) {
        if (isMoveCopyName(name)) names.emplace_back(name);
    });
    int removed = 0;
    for (const auto& name : names) {
        // A link of that name is no folder of a move (an earlier version
        // copied a link there): unlinked, never opened or followed.
        struct stat st {};
        if (::fstatat(fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            if (::unlinkat(fd.get(), name.c_str(), 0) == 0) ++removed;
            continue;
        }
        Fd item = openFolderOrFileEntry(fd.get(), name);
        if (!item.valid()) continue;
        // A move whose copy has its name is finished only under the claim
        // of its original, taken before the folder's lock as a move takes
        // them: a run moving that item now holds the claim and finishes the
        // move itself.
        auto placedMove = [&]() -> std::optional<RecordedMove> {
            if (::fstat(item.get(), &st) != 0 || !S_ISDIR(st.st_mode) || entryExistsAt(item.get(), kMoveCopyItem))
                return std::nullopt;
            return readMoveRecord(item.get());
        };
        ItemClaim claim;
        auto move = placedMove();
        if (move && !claimItem(move->originalDevice, move->originalInode, nullptr, claim)) continue;
        // Still held: a move of a running program is making it.
        if (::flock(item.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Taken by the lock only as the entry it still is.
        if (!entryIsOpenItem(fd.get(), name, item.get())) continue;
        // Recorded and placed just before its run ended.
        if (!move && (move = placedMove()) && !claimItem(move->originalDevice, move->originalInode, nullptr, claim))
            continue;
        if (move) finishRecordedMove(fd.get(), folder, *move);
        if (removeAt(fd.get(), name) == 0) ++removed;
    }
    removeFreeClaims();
    return removed;
}

namespace {

int removeWriteTemporariesAt(int folder, const std::function<bool(std::string_view finalName)>& isOurs) {
    Fd fd(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) return 0;
    std::vector<std::string> names;
    forEachFolderEntry(fd.get(), [&](const char* name, unsigned char) {
        // "." + the final name + "." + ten letters or digits: writeFileAtomically's temporaries.
        const std::string_view text(name);
        if (text.size() < 13 || text[0] != '.' || text[text.size() - 11] != '.') return;
        const std::string_view suffix = text.substr(text.size() - 10);
        if (!std::all_of(suffix.begin(), suffix.end(), [](unsigned char c) { return std::isalnum(c); })) return;
        if (isOurs && isOurs(text.substr(1, text.size() - 12))) names.emplace_back(name);
    });
    int removed = 0;
    for (const auto& name : names) {
        Fd item = openFolderOrFileEntry(fd.get(), name);
        struct stat st {};
        if (!item.valid() || ::fstat(item.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (::flock(item.get(), LOCK_EX | LOCK_NB) != 0) continue;  // being written now
        if (!entryIsOpenItem(fd.get(), name, item.get())) continue;  // placed or taken meanwhile
        if (::unlinkat(fd.get(), name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

}  // namespace

Result<int> removeInterruptedWriteTemporaries(std::string_view folder,
                                              const std::function<bool(std::string_view finalName)>& isOurs) {
    Fd fd = openLogical(folder, O_RDONLY | O_DIRECTORY, false);
    if (!fd.valid()) return errno == ENOENT ? Result<int>(0) : Result<int>(Error::posix(errno, std::string(folder)));
    return removeWriteTemporariesAt(fd.get(), isOurs);
}

Result<UniqueFd> holdFileInUse(std::string_view path) {
    auto parent = parentOf(path);
    if (!parent) return parent.error();
    Fd fd = openFolderOrFileEntry(parent->folder.get(), parent->name);
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return Error::posix(fd.valid() ? EINVAL : ENOENT, std::string(path));
    if (::flock(fd.get(), LOCK_SH) != 0) return Error::posix(errno, std::string(path));
    // Still the file of that name: not one removed in the meantime.
    if (!entryIsOpenItem(parent->folder.get(), parent->name, fd.get())) return Error::posix(ENOENT, std::string(path));
    return UniqueFd(fd.release());
}

Result<bool> removeFileNoOneHolds(std::string_view path) {
    auto parent = parentOf(path);
    if (!parent) return parent.error();
    Fd fd = openFolderOrFileEntry(parent->folder.get(), parent->name);
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;  // in use
    if (!entryIsOpenItem(parent->folder.get(), parent->name, fd.get())) return false;
    if (::unlinkat(parent->folder.get(), parent->name.c_str(), 0) != 0) return Error::posix(errno, std::string(path));
    return true;
}

Result<JournalFile> JournalFile::create(std::string_view path) {
    auto norm = normalizedLogical(path);
    if (!norm) return norm.error();
    if (auto made = createDirectory(deletingLastPathComponent(*norm)); !made) return made.error();
    auto parent = parentOf(*norm);
    if (!parent) return parent.error();
    // Locked before anyone can see it: a clean-up of another run takes only
    // journals whose writers are gone. Where the file system cannot make a
    // file without a name, it is locked at once, and one that a clean-up
    // took in the instant between is given up.
    Fd fd(::openat(parent->folder.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd.valid()) {
        ::flock(fd.get(), LOCK_EX | LOCK_NB);
        const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
        if (::linkat(AT_FDCWD, self.c_str(), parent->folder.get(), parent->name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EEXIST) return Error::posix(errno, *norm);
            fd.reset();  // no way to name it here (no /proc)
        } else if (::fcntl(fd.get(), F_SETFL, O_APPEND) != 0) {
            return Error::posix(errno, *norm);
        }
    }
    if (!fd.valid()) {
        fd = Fd(::openat(parent->folder.get(), parent->name.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid()) return Error::posix(errno, *norm);
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 || !entryIsOpenItem(parent->folder.get(), parent->name, fd.get()))
            return Error::posix(EAGAIN, *norm);
    }
    JournalFile journal;
    journal.m_fd = std::move(fd);
    return journal;
}

Result<void> JournalFile::append(std::string_view lines) {
    if (!m_fd.valid()) return Error::posix(EBADF, "journal");
    if (int err = writeAll(m_fd.get(), lines)) return Error::posix(err, "journal");
    return {};
}

Result<void> AbandonedJournal::append(std::string_view text) {
    if (!lock.valid()) return Error::posix(EBADF, path);
    // The very file held, opened again for appending.
    Fd out(::open(descriptorPath(lock.get()).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    if (!out.valid()) return Error::posix(errno, path);
    if (int err = writeAll(out.get(), text)) return Error::posix(err, path);
    return {};
}

std::string journalLine(std::initializer_list<std::string_view> fields) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string line;
    bool first = true;
    for (auto field : fields) {
        if (!first) line += '\t';
        first = false;
        for (unsigned char c : field) {
            if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
                line += '%';
                line += kHex[c >> 4];
                line += kHex[c & 15];
            } else {
                line += static_cast<char>(c);
            }
        }
    }
    return line + '\n';
}

std::vector<std::string> journalFields(std::string_view line) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '%' && i + 2 < line.size() && hex(line[i + 1]) >= 0 && hex(line[i + 2]) >= 0) {
            fields.back() += static_cast<char>(hex(line[i + 1]) * 16 + hex(line[i + 2]));
            i += 2;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

Result<std::string> setJournalAside(std::string_view path, std::string_view ending) {
    const std::string folder = deletingLastPathComponent(path);
    const std::string name = lastPathComponent(path);
    constexpr size_t kNameMax = 255;
    for (int n = 1; n < 100; ++n) {
        const std::string end = std::string(ending) + (n == 1 ? "" : "-" + std::to_string(n));
        if (end.size() >= kNameMax) return Error::posix(ENAMETOOLONG, std::string(path));
        // Cut at a character's start, so that the name stays readable text.
        size_t keep = std::min(name.size(), kNameMax - end.size());
        while (keep > 0 && keep < name.size() && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
        const std::string aside = appendPathComponent(folder, name.substr(0, keep) + end);
        auto renamed = renameItem(path, aside, RenameMode::NoReplace);
        if (renamed.ok()) return aside;
        if (renamed.error().code != EEXIST) return renamed.error();
    }
    return Error::posix(EEXIST, std::string(path));
}

Result<std::vector<AbandonedJournal>> abandonedJournals(std::string_view folder,
                                                        const std::function<bool(std::string_view name)>& isJournal,
                                                        uint64_t maxBytes) {
    std::vector<AbandonedJournal> journals;
    Fd fd = openLogical(folder, O_RDONLY | O_DIRECTORY, false);
    if (!fd.valid()) {
        if (errno == ENOENT) return journals;
        return Error::posix(errno, std::string(folder));
    }
    // What a journal says is done as the user: only the user can have
    // written it, in a folder only the user can change.
    const auto ownedAlone = [](const struct stat& st) {
        return st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    };
    struct stat folderInfo {};
    if (::fstat(fd.get(), &folderInfo) != 0) return Error::posix(errno, std::string(folder));
    if (!ownedAlone(folderInfo))
        return Error{kPosixErrorDomain, EPERM,
                     std::string(folder) + " is not the user's alone (another user owns it or can write in it); "
                                           "its journals are not read",
                     nullptr};
    std::vector<std::string> names;
    forEachFolderEntry(fd.get(), [&](const char* name, unsigned char) {
        if (isJournal && isJournal(name)) names.emplace_back(name);
    });
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        AbandonedJournal journal;
        journal.path = appendPathComponent(normalizePath(folder), name);
        struct stat seen {};
        if (::fstatat(fd.get(), name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(seen.st_mode)) {
            // No writer makes anything else under a journal's name.
            journal.state = AbandonedJournal::State::NotAFile;
            journals.push_back(std::move(journal));
            continue;
        }
        Fd item = openFolderOrFileEntry(fd.get(), name);
        struct stat st {};
        if (!item.valid() || ::fstat(item.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Another's, or one another can write: left as it is, unread.
        if (!ownedAlone(st)) continue;
        if (::flock(item.get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer lives
        journal.lock = std::move(item);
        if (static_cast<uint64_t>(st.st_size) > maxBytes) {
            // Told by its size alone, without reading a byte of it.
            journal.state = AbandonedJournal::State::OverBound;
            journals.push_back(std::move(journal));
            continue;
        }
        // Read in bounded pieces, never past the bound (the file may have
        // grown since it was looked at).
        std::string text;
        std::vector<char> buffer(64 * 1024);
        for (;;) {
            ssize_t n = ::read(journal.lock.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            if (text.size() + static_cast<size_t>(n) > maxBytes) {
                journal.state = AbandonedJournal::State::OverBound;
                break;
            }
            text.append(buffer.data(), static_cast<size_t>(n));
        }
        if (journal.state == AbandonedJournal::State::Read)
            for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
                journal.lines.push_back(text.substr(start, end - start));
        journals.push_back(std::move(journal));
    }
    return journals;
}

void removeTemporaryDirectoryNow() { removeTempFolders(); }

}  // namespace platform
