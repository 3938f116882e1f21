#include "platform/FileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <unordered_map>

#include "platform/Root.h"

namespace platform {

namespace {

// ---- file descriptors -------------------------------------------------------

class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& o) noexcept : m_fd(o.release()) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            reset();
            m_fd = o.release();
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        int f = m_fd;
        m_fd = -1;
        return f;
    }
    void reset() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
};

// The root folder as an open descriptor, reopened when a test moves the root.
struct RootFd {
    std::string path;
    Fd fd;
};

std::mutex g_rootFdMutex;
std::shared_ptr<RootFd> g_rootFd;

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

std::atomic<bool> g_noOpenat2{false};

bool underMainBundle(std::string_view logical) {
    const std::string& mb = mainBundleFolder();
    return !mb.empty() && logical.size() >= mb.size() && logical.compare(0, mb.size(), mb) == 0 &&
           (logical.size() == mb.size() || logical[mb.size()] == '/');
}

// Does this path need resolution inside the root? Paths of the program's own
// bundle and everything when there is no root are plain paths.
bool resolvesInRoot(std::string_view logical) {
    return hasVirtualRoot() && !logical.empty() && logical[0] == '/' && !underMainBundle(logical) &&
           !g_noOpenat2.load(std::memory_order_relaxed);
}

// Opens a logical path. Inside a virtual root, links (absolute targets and
// "..") resolve as they would with the root as "/", so nothing escapes it.
Fd openLogical(std::string_view logical, int flags, bool followFinal, mode_t mode = 0) {
    if (!followFinal) flags |= O_NOFOLLOW;
    flags |= O_CLOEXEC;
    if (resolvesInRoot(logical)) {
        auto root = currentRootFd();
        if (!root->fd.valid()) return Fd();
        std::string rel = normalizePath(logical);
        rel = rel == "/" ? "." : rel.substr(1);
        open_how how{};
        how.flags = static_cast<uint64_t>(flags);
        how.mode = (flags & O_CREAT) ? mode : 0;
        how.resolve = RESOLVE_IN_ROOT | RESOLVE_NO_MAGICLINKS;
        long fd = ::syscall(SYS_openat2, root->fd.get(), rel.c_str(), &how, sizeof how);
        if (fd < 0 && errno == ENOSYS) {
            g_noOpenat2 = true;
        } else {
            return Fd(static_cast<int>(fd));
        }
    }
    std::string phys = toPhysical(logical);
    return Fd(::open(phys.c_str(), flags, mode));
}

std::string fdPath(int fd) {
    std::array<char, 64> link{};
    std::snprintf(link.data(), link.size(), "/proc/self/fd/%d", fd);
    std::string out(4096, '\0');
    ssize_t n = ::readlink(link.data(), out.data(), out.size());
    if (n < 0) return {};
    out.resize(static_cast<size_t>(n));
    return out;
}

// The physical path of a logical one with every link but (optionally) the
// final component resolved inside the root. Nothing when the parent folder
// does not exist.
std::optional<std::string> physicalPath(std::string_view logical, bool followFinal) {
    if (!resolvesInRoot(logical)) return toPhysical(logical);
    std::string norm = normalizePath(logical);
    if (norm == "/") return rootFolder();
    if (followFinal) {
        Fd fd = openLogical(norm, O_PATH, true);
        if (fd.valid()) return fdPath(fd.get());
    }
    std::string parent = deletingLastPathComponent(norm);
    Fd pfd = openLogical(parent, O_PATH | O_DIRECTORY, true);
    if (!pfd.valid()) return std::nullopt;
    std::string p = fdPath(pfd.get());
    if (p.empty()) return std::nullopt;
    return p + "/" + lastPathComponent(norm);
}

// ---- file facts ------------------------------------------------------------

std::mutex g_linkCountMutex;
std::map<std::string, uint64_t, std::less<>> g_folderLinkCounts;

uint64_t folderLinkCount(std::string_view logical) {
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
    info.immutable = (st.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (st.stx_attributes & STATX_ATTR_IMMUTABLE);
    return info;
}

constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;


}  // namespace

// ---- facts -----------------------------------------------------------------

std::optional<FileInfo> fileInfo(std::string_view path, bool followLinks) {
    if (path.empty()) return std::nullopt;
    struct statx st {};
    if (resolvesInRoot(path)) {
        Fd fd = openLogical(path, O_PATH, followLinks);
        if (!fd.valid()) return std::nullopt;
        if (::statx(fd.get(), "", AT_EMPTY_PATH, kStatxMask, &st) != 0) return std::nullopt;
    } else {
        std::string phys = toPhysical(path);
        if (::statx(AT_FDCWD, phys.c_str(), followLinks ? 0 : AT_SYMLINK_NOFOLLOW, kStatxMask, &st) != 0)
            return std::nullopt;
    }
    return infoFromStatx(st, lastPathComponent(path), path);
}

bool fileExists(std::string_view path) { return fileInfo(path, true).has_value(); }

bool fileExists(std::string_view path, bool* isDir) {
    auto info = fileInfo(path, true);
    if (isDir) *isDir = info && info->isDirectory();
    return info.has_value();
}

bool isSymbolicLink(std::string_view path) {
    auto info = fileInfo(path, false);
    return info && info->isSymlink();
}

bool isDirectory(std::string_view path) {
    auto info = fileInfo(path, true);
    return info && info->isDirectory();
}

bool isReadable(std::string_view path) {
    auto phys = physicalPath(path, true);
    return phys && ::access(phys->c_str(), R_OK) == 0;
}

bool isWritable(std::string_view path) {
    auto phys = physicalPath(path, true);
    return phys && ::access(phys->c_str(), W_OK) == 0;
}

std::optional<std::string> resolvedPhysicalPath(std::string_view path, bool followFinal) {
    return physicalPath(path, followFinal);
}

std::optional<std::string> readLink(std::string_view path) {
    auto phys = physicalPath(path, false);
    if (!phys) return std::nullopt;
    std::string buf(4096, '\0');
    ssize_t n = ::readlink(phys->c_str(), buf.data(), buf.size());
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

bool isPackage(std::string_view path) {
    if (!isPackageExtension(pathExtension(path))) return false;
    auto info = fileInfo(path, true);
    return info && info->isDirectory();
}

bool isApplication(std::string_view path) {
    std::string ext = pathExtension(path);
    if (ext.size() != 3 || std::tolower((unsigned char)ext[0]) != 'a' || std::tolower((unsigned char)ext[1]) != 'p' ||
        std::tolower((unsigned char)ext[2]) != 'p')
        return false;
    auto info = fileInfo(path, true);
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

Result<void> writeFileAtomically(std::string_view path, std::string_view data, uint32_t mode) {
    auto phys = physicalPath(path, true);
    if (!phys) return Error::posix(ENOENT, std::string(path));
    std::string dir = deletingLastPathComponent(*phys);
    std::string tmpl = dir + "/." + lastPathComponent(*phys) + ".XXXXXX";
    int raw = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (raw < 0) return Error::posix(errno, std::string(path));
    Fd fd(raw);
    auto fail = [&](int err) {
        ::unlink(tmpl.c_str());
        return Error::posix(err, std::string(path));
    };
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd.get(), data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (::fchmod(fd.get(), mode) != 0) return fail(errno);
    if (::fsync(fd.get()) != 0) return fail(errno);
    if (::close(fd.release()) != 0) return fail(errno);
    if (::rename(tmpl.c_str(), phys->c_str()) != 0) return fail(errno);
    return {};
}

Result<void> createDirectory(std::string_view path, bool withIntermediates, uint32_t mode) {
    std::string norm = normalizePath(path);
    if (norm.empty()) return Error::posix(EINVAL, std::string(path));
    if (withIntermediates) {
        bool isDir = false;
        if (fileExists(norm, &isDir)) return isDir ? Result<void>() : Error::posix(EEXIST, norm);
        std::string parent = deletingLastPathComponent(norm);
        if (!parent.empty() && parent != norm) {
            auto r = createDirectory(parent, true, mode);
            if (!r) return r;
        }
    }
    auto phys = physicalPath(norm, false);
    if (!phys) return Error::posix(ENOENT, norm);
    if (::mkdir(phys->c_str(), mode) != 0) {
        int err = errno;
        if (err == EEXIST && withIntermediates && isDirectory(norm)) return {};
        return Error::posix(err, norm);
    }
    return {};
}

namespace {

int removeAt(int dirfd, const char* name) {
    if (::unlinkat(dirfd, name, 0) == 0) return 0;
    if (errno != EISDIR && errno != EPERM) return errno;
    const int unlinkError = errno;
    int sub = ::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Not a folder: the file could not be unlinked, and that is the failure
    // to report (a locked file answers EPERM, which callers test for).
    if (sub < 0) return errno == ENOTDIR || errno == ELOOP ? unlinkError : errno;
    DIR* dir = ::fdopendir(sub);
    if (!dir) {
        int err = errno;
        ::close(sub);
        return err;
    }
    int result = 0;
    std::vector<std::string> names;
    while (dirent* e = ::readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        names.emplace_back(e->d_name);
    }
    for (const auto& n : names)
        if (int err = removeAt(::dirfd(dir), n.c_str()); err && !result) result = err;
    ::closedir(dir);
    if (result) return result;
    return ::unlinkat(dirfd, name, AT_REMOVEDIR) == 0 ? 0 : errno;
}

}  // namespace

Result<void> removeItem(std::string_view path) {
    auto phys = physicalPath(path, false);
    if (!phys) return Error::posix(ENOENT, std::string(path));
    std::string dir = deletingLastPathComponent(*phys);
    Fd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dfd.valid()) return Error::posix(errno, std::string(path));
    if (int err = removeAt(dfd.get(), lastPathComponent(*phys).c_str())) return Error::posix(err, std::string(path));
    return {};
}

Result<void> copyItem(std::string_view from, std::string_view to) {
    auto info = fileInfo(from, false);
    if (!info) return Error::posix(ENOENT, std::string(from));
    if (fileInfo(to, false)) return Error::posix(EEXIST, std::string(to));
    if (info->isSymlink()) {
        auto target = readLink(from);
        if (!target) return Error::posix(EIO, std::string(from));
        return createSymbolicLink(to, *target);
    }
    if (info->isDirectory()) {
        if (auto r = createDirectory(to, false, info->mode); !r) return r;
        auto names = contentsOfDirectory(from);
        if (!names) return names.error();
        for (const auto& n : *names)
            if (auto r = copyItem(appendPathComponent(from, n), appendPathComponent(to, n)); !r) return r;
        return {};
    }
    auto data = readFile(from);
    if (!data) return data.error();
    return writeFileAtomically(to, *data, info->mode);
}

Result<void> moveItem(std::string_view from, std::string_view to) {
    auto src = physicalPath(from, false);
    auto dst = physicalPath(to, false);
    if (!src) return Error::posix(ENOENT, std::string(from));
    if (!dst) return Error::posix(ENOENT, std::string(to));
    if (fileInfo(to, false)) return Error::posix(EEXIST, std::string(to));
    if (::rename(src->c_str(), dst->c_str()) == 0) return {};
    if (errno != EXDEV) return Error::posix(errno, std::string(from));
    if (auto r = copyItem(from, to); !r) return r;
    return removeItem(from);
}

Result<void> createSymbolicLink(std::string_view path, std::string_view target) {
    auto phys = physicalPath(path, false);
    if (!phys) return Error::posix(ENOENT, std::string(path));
    if (::symlink(std::string(target).c_str(), phys->c_str()) != 0) return Error::posix(errno, std::string(path));
    return {};
}

Result<void> setModificationDate(std::string_view path, TimePoint date) {
    auto phys = physicalPath(path, false);
    if (!phys) return Error::posix(ENOENT, std::string(path));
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
    if (::utimensat(AT_FDCWD, phys->c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return Error::posix(errno, std::string(path));
    return {};
}

void setFolderLinkCountForTesting(std::string_view path, uint64_t count) {
    std::lock_guard lock(g_linkCountMutex);
    if (count <= 1) g_folderLinkCounts.erase(normalizePath(path));
    else g_folderLinkCounts[normalizePath(path)] = count;
}

// ---- enumeration ---------------------------------------------------------------

struct DirectoryEnumerator::Impl {
    struct Level {
        Fd fd;
        std::string logical;
        std::vector<std::string> names;
        size_t index = 0;
    };
    Options options;
    std::vector<Level> stack;
    // The folder last handed out, which next() descends into unless skipped.
    std::optional<EnumeratedItem> pendingFolder;

    bool push(Fd fd, std::string logical) {
        if (!fd.valid()) return false;
        int dup = ::dup(fd.get());
        if (dup < 0) return false;
        DIR* dir = ::fdopendir(dup);
        if (!dir) {
            ::close(dup);
            return false;
        }
        Level level;
        level.fd = std::move(fd);
        level.logical = std::move(logical);
        while (dirent* e = ::readdir(dir)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
            if (options.skipHiddenFiles && e->d_name[0] == '.') continue;
            level.names.emplace_back(e->d_name);
        }
        ::closedir(dir);
        std::sort(level.names.begin(), level.names.end());
        stack.push_back(std::move(level));
        return true;
    }
};

DirectoryEnumerator::DirectoryEnumerator(std::string_view folder, Options options) : m(std::make_unique<Impl>()) {
    m->options = options;
    std::string logical = normalizePath(folder);
    m->push(openLogical(logical, O_RDONLY | O_DIRECTORY, true), logical);
}

DirectoryEnumerator::~DirectoryEnumerator() = default;

std::optional<EnumeratedItem> DirectoryEnumerator::next() {
    if (m->pendingFolder) {
        EnumeratedItem folder = std::move(*m->pendingFolder);
        m->pendingFolder.reset();
        auto& parent = m->stack.back();
        Fd fd(::openat(parent.fd.get(), folder.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        m->push(std::move(fd), folder.path);  // unreadable: skipped, enumeration goes on
    }
    while (!m->stack.empty()) {
        auto& top = m->stack.back();
        if (top.index >= top.names.size()) {
            m->stack.pop_back();
            continue;
        }
        const std::string& name = top.names[top.index++];
        struct statx st {};
        if (::statx(top.fd.get(), name.c_str(), AT_SYMLINK_NOFOLLOW, kStatxMask, &st) != 0) continue;  // vanished
        EnumeratedItem item;
        item.path = appendPathComponent(top.logical, name);
        item.name = name;
        item.level = static_cast<int>(m->stack.size());
        item.info = infoFromStatx(st, name, item.path);
        bool descend = item.info.isDirectory();
        if (descend && m->options.maxLevel > 0 && item.level >= m->options.maxLevel) descend = false;
        if (descend && m->options.skipPackageDescendants && isPackageExtension(pathExtension(name))) descend = false;
        if (descend) m->pendingFolder = item;
        return item;
    }
    return std::nullopt;
}

void DirectoryEnumerator::skipDescendants() { m->pendingFolder.reset(); }

// ---- temporary folder and Trash ---------------------------------------------------

namespace {

std::mutex g_tempMutex;
struct TempState {
    std::string root;
    std::string logical;
    std::string physical;
};
TempState* g_temp = nullptr;
std::vector<std::string>* g_tempToRemove = nullptr;

void removeTempFolders() {
    std::lock_guard lock(g_tempMutex);
    if (!g_tempToRemove) return;
    for (const auto& phys : *g_tempToRemove) {
        std::string dir = deletingLastPathComponent(phys);
        Fd dfd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dfd.valid()) removeAt(dfd.get(), lastPathComponent(phys).c_str());
    }
}

}  // namespace

std::string temporaryDirectory() {
    std::lock_guard lock(g_tempMutex);
    const std::string& root = rootFolder();
    if (g_temp && g_temp->root == root && ::access(g_temp->physical.c_str(), F_OK) == 0) return g_temp->logical;
    if (!g_temp) {
        g_temp = new TempState;
        g_tempToRemove = new std::vector<std::string>;
        std::atexit(removeTempFolders);
    }
    std::string base;
    if (root.empty()) {
        const char* env = std::getenv("TMPDIR");
        base = env && *env ? normalizePath(env) : "/tmp";
    } else {
        base = root + "/tmp";
        ::mkdir(base.c_str(), 01777);
    }
    std::string tmpl = base + "/brisqo-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
        // Nothing writable: fall back to the shared folder itself, never a guessed name.
        g_temp->root = root;
        g_temp->physical = base;
        g_temp->logical = toLogical(base);
        return g_temp->logical;
    }
    g_temp->root = root;
    g_temp->physical = tmpl;
    g_temp->logical = toLogical(tmpl);
    g_tempToRemove->push_back(tmpl);
    return g_temp->logical;
}

Result<std::string> trashItem(std::string_view path, std::string_view trashFolder) {
    if (!fileInfo(path, false)) return Error::posix(ENOENT, std::string(path));
    if (auto r = createDirectory(trashFolder, true, 0700); !r) return r.error();
    std::string name = lastPathComponent(path);
    std::string stem = deletingPathExtension(name);
    std::string ext = pathExtension(name);
    std::string target = appendPathComponent(trashFolder, name);
    for (int n = 2; fileInfo(target, false); ++n) {
        std::string candidate = stem + " " + std::to_string(n) + (ext.empty() ? "" : "." + ext);
        target = appendPathComponent(trashFolder, candidate);
    }
    if (auto r = moveItem(path, target); !r) return r.error();
    return target;
}

}  // namespace platform
