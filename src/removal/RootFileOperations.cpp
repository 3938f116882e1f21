/*
 * Carries out a privileged helper's file operations inside a tree whose root is held by a
 * descriptor: moving an item to a Trash, removing it, clearing immutable flags, making a volume's
 * per-user Trash folder, and opening files for reading. Each path is checked by isAcceptablePath
 * and then walked step by step by openParent from the root descriptor. Every decision is made on
 * the folder actually entered, and the final call acts by name on a held parent descriptor. Links
 * on the way are followed only in folders root alone can write, and an absolute target counts from
 * the tree's root. Removal goes through removeEntry and removeContents, which call each other,
 * stay on the item's own file system and keep mount points with the folders holding them;
 * keptMountsText reports what was kept.
 */
#include "removal/RootFileOperations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/FileFlags.h"
#include "platform/FileManager.h"

namespace {

// Owns one descriptor and closes it when destroyed or assigned over; a move hands it on and leaves
// -1 behind, so only one owner ever closes it.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(Fd&& o) noexcept : m_fd(o.m_fd) { o.m_fd = -1; }
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            if (m_fd >= 0) ::close(m_fd);
            m_fd = o.m_fd;
            o.m_fd = -1;
        }
        return *this;
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Gives the descriptor up without closing it; the caller then owns it and must close it.
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

// O_NOFOLLOW makes a link at this step fail with ELOOP, and O_DIRECTORY makes anything but a
// folder fail with ENOTDIR; openParent and removeEntry rely on these failures to notice links and
// swapped entries.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Bounds the links expanded in one walk, so a loop of links ends in a refusal instead of running
// forever.
constexpr int kMaxLinks = 40;

std::string errorText(int err) { return std::strerror(err); }

// Only root may change the folder's entries: its owner is root and neither
// its group nor others may write it. A folder whose owner cannot be read is
// not trusted.
bool onlyRootWrites(int folderFd) {
    struct stat st {};
    // Only the group and other write bits are looked at; the owner's own write bit does not
    // matter, since the owner must be root.
    return ::fstat(folderFd, &st) == 0 && st.st_uid == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Keeps ".." steps for the caller to handle. Example: "a//b/./c/" gives {"a","b","c"}; "" and "/"
// give nothing.
std::vector<std::string> components(std::string_view path) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        std::string part(path.substr(start, slash - start));
        if (!part.empty() && part != ".") out.push_back(std::move(part));
        start = slash + 1;
    }
    return out;
}

// The folder that holds the item, open, and the item's last step, on which the caller acts by
// name.
struct Parent {
    Fd folder;
    std::string name;
};

// Opens the folder that holds a logical path of the tree, deciding each step
// on the folder actually entered; see the header.
std::optional<Parent> openParent(int rootFd, const std::string& path, std::string& why) {
    // After this check the path has at least one step and no "." or ".." step, so parts is never
    // empty, and a ".." can only come from a link's target.
    if (!RootFileOperations::isAcceptablePath(path, why)) return std::nullopt;
    std::vector<std::string> parts = components(path);
    Parent parent;
    parent.name = parts.back();
    parts.pop_back();
    std::vector<Fd> stack;
    // One descriptor per folder entered, the tree's root at the bottom. ".." pops one, but never
    // below the root, so ".." at the root stays at the root.
    stack.emplace_back(::openat(rootFd, ".", kFolderFlags));
    if (!stack.back().valid()) {
        why = "cannot open the tree's root: " + errorText(errno);
        return std::nullopt;
    }
    // The steps still to take; a link's target is put at the front, so its steps come before the
    // rest of the path.
    std::deque<std::string> todo(parts.begin(), parts.end());
    int links = 0;
    while (!todo.empty()) {
        const std::string part = std::move(todo.front());
        todo.pop_front();
        if (part == "..") {  // only from a link's target in a folder root alone writes
            if (stack.size() > 1) stack.pop_back();
            continue;
        }
        const int current = stack.back().get();
        // Tried as a folder first, without following a link; only when that fails is the entry
        // checked for being a link.
        Fd next(::openat(current, part.c_str(), kFolderFlags));
        if (next.valid()) {
            stack.push_back(std::move(next));
            continue;
        }
        // Saved because fstatat below may overwrite errno, and the error reported is the one from
        // the open.
        const int err = errno;
        struct stat st {};
        if (::fstatat(current, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode)) {
            why = "cannot enter " + part + ": " + errorText(err);
            return std::nullopt;
        }
        // A link is followed only where root alone can change the folder, so no other user can
        // plant or swap it.
        if (!onlyRootWrites(current)) {
            why = "refused, a link on the way in a folder others can change: " + part;
            return std::nullopt;
        }
        if (++links > kMaxLinks) {
            why = "refused, too many links on the way";
            return std::nullopt;
        }
        char target[4096];
        const ssize_t n = ::readlinkat(current, part.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof target) {
            why = "cannot read the link " + part;
            return std::nullopt;
        }
        const std::string_view text(target, static_cast<size_t>(n));
        std::vector<std::string> more = components(text);
        todo.insert(todo.begin(), more.begin(), more.end());
        // An absolute target counts from the tree's root.
        if (text.front() == '/') stack.resize(1);
    }
    // The last step is never entered; callers act on it with AT_SYMLINK_NOFOLLOW or O_NOFOLLOW, so
    // a final link is itself the item.
    parent.folder = std::move(stack.back());
    return parent;
}

// Finder's copy name: a folder, or a name without a dot, takes " N" at its
// end; any other name before its last dot.
std::string copyName(const std::string& name, uint64_t n, bool isFolder) {
    // Example: "Report.pdf" with 2 gives "Report 2.pdf"; "notes" with 1 gives "notes 1"; the
    // folder "a.app" with 3 gives "a.app 3".
    const size_t dot = name.rfind('.');
    if (isFolder || dot == std::string::npos) return name + " " + std::to_string(n);
    return name.substr(0, dot) + " " + std::to_string(n) + name.substr(dot);
}

// A removal stays on the item's own file system: what is mounted inside the
// item is not the item's. Such a mount point is kept with its files, and so
// is every folder holding it; the rest goes.
struct RemoveWalk {
    // The item's own device; any entry below it on another device is a mount point.
    dev_t itemDevice = 0;
    // Such as "sub/mnt"; the item itself would be "".
    std::vector<std::string> keptMounts;  // relative to the item
};

// Gone: nothing is left. Kept: something stays for a mount inside, so the folder holding it stays
// too. Failed: the whole removal stops, with `why` set.
enum class Removed { Gone, Kept, Failed };

// Declared ahead because removeEntry and removeContents call each other.
Removed removeEntry(int folder, const std::string& name, const std::string& relative, bool isItem, RemoveWalk& walk,
                    std::string& why);

// The folder is listed again after each round because entries may appear while removing. Names
// already kept are skipped, so a round finding no other names ends it: Gone if nothing was kept,
// Kept otherwise. After 64 rounds that still find names it gives up.
Removed removeContents(int folderFd, const std::string& relative, RemoveWalk& walk, std::string& why) {
    // Listed through a descriptor of its own; entries are removed by name
    // relative to the folder's descriptor.
    std::set<std::string> kept;
    for (int round = 0; round < 64; ++round) {
        // A fresh descriptor for the listing, because fdopendir takes it over and closedir closes
        // it; folderFd stays the caller's.
        const int listing = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (!dir) {
            why = "cannot list a folder: " + errorText(errno);
            if (listing >= 0) ::close(listing);
            return Removed::Failed;
        }
        std::vector<std::string> names;
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && !kept.count(name)) names.push_back(name);
        }
        ::closedir(dir);  // closes `listing` too
        if (names.empty()) return kept.empty() ? Removed::Gone : Removed::Kept;
        for (const auto& name : names) {
            // `relative` is either "" or ends in "/", so this gives "sub/mnt" for name "mnt" under
            // "sub/".
            const Removed r = removeEntry(folderFd, name, relative + name, false, walk, why);
            if (r == Removed::Failed) return r;
            if (r == Removed::Kept) kept.insert(name);
        }
    }
    why = "a folder keeps filling up";
    return Removed::Failed;
}

Removed removeEntry(int folder, const std::string& name, const std::string& relative, bool isItem, RemoveWalk& walk,
                    std::string& why) {
    // Records the entry's path from the item and reports it as kept.
    auto keep = [&] {
        walk.keptMounts.push_back(relative);
        return Removed::Kept;
    };
    struct stat st {};
    // ENOENT means it was removed meanwhile, which counts as Gone.
    if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return Removed::Gone;
        why = "cannot look at " + name + ": " + errorText(errno);
        return Removed::Failed;
    }
    // A mount point shows the mounted file system's root.
    if (!isItem && st.st_dev != walk.itemDevice) return keep();
    if (S_ISDIR(st.st_mode)) {
        // Opened without following a link: if the entry became a link after fstatat, the open
        // fails with ELOOP or ENOTDIR, and the entry is unlinked below as a non-folder.
        Fd inner(::openat(folder, name.c_str(), kFolderFlags));
        if (inner.valid()) {
            // Checked again on the descriptor actually opened, since the entry may have changed
            // after the fstatat; the item itself is never kept.
            if (!isItem && platform::isAnotherMount(inner.get(), walk.itemDevice)) return keep();
            // The item passes "" so its children's paths have no prefix; any other folder passes
            // its path with a trailing slash.
            const Removed contents = removeContents(inner.get(), relative.empty() ? "" : relative + "/", walk, why);
            // Kept or Failed: the folder stays, because it holds something kept or the walk
            // stopped.
            if (contents != Removed::Gone) return contents;
            // ENOENT means someone else removed it meanwhile, which still counts as Gone.
            if (::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return Removed::Gone;
            why = "cannot remove the folder " + name + ": " + errorText(errno);
            return Removed::Failed;
        }
        // Gone while being opened: nothing left to remove.
        if (errno == ENOENT) return Removed::Gone;
        if (errno != ELOOP && errno != ENOTDIR) {
            why = "cannot open the folder " + name + ": " + errorText(errno);
            return Removed::Failed;
        }
        // No longer a folder: the entry itself goes, never what it points to.
    }
    // Without AT_REMOVEDIR this removes a file, a link or a node; a link goes, never its target.
    if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return Removed::Gone;
    const int err = errno;
    // Unlinking a folder this way fails with EISDIR, or EPERM on some systems. It is retried as a
    // folder only when the first look saw a non-folder, so an entry that was a folder all along
    // does not recurse.
    if (err == EISDIR || err == EPERM) {
        // Became a folder meanwhile: taken as a folder.
        struct stat again {};
        if (::fstatat(folder, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(again.st_mode) &&
            !S_ISDIR(st.st_mode))
            return removeEntry(folder, name, relative, isItem, walk, why);
    }
    // EBUSY: the entry is in use as a mount point. Only an entry below the item is kept for this;
    // the item itself fails.
    if (err == EBUSY && !isItem) {
        // A file bound over a file of the item.
        Fd entry(::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (entry.valid() && platform::isAnotherMount(entry.get(), walk.itemDevice)) return keep();
    }
    why = "cannot remove " + name + ": " + errorText(err);
    return Removed::Failed;
}

// What a removal kept for the mounts inside the item: each mount point and
// the folders holding it, up to the item.
std::string keptMountsText(const std::string& path, const std::vector<std::string>& keptMounts) {
    // At most 8 mount points and 8 holding folders are named; the rest are only counted.
    constexpr size_t kNamed = 8;
    std::string mounts;
    std::set<std::string> holders;
    for (size_t i = 0; i < keptMounts.size(); ++i) {
        if (i < kNamed) mounts += (i ? ", " : "") + path + "/" + keptMounts[i];
        // Each proper prefix ending at a slash is a holder: "a/b/mnt" gives "a/b" and "a".
        for (size_t slash = keptMounts[i].rfind('/'); slash != std::string::npos && slash > 0;
             slash = keptMounts[i].rfind('/', slash - 1))
            holders.insert(path + "/" + keptMounts[i].substr(0, slash));
    }
    if (keptMounts.size() > kNamed) mounts += " and " + std::to_string(keptMounts.size() - kNamed) + " more";
    std::string holding;
    size_t named = 0;
    // Walked backwards, so a holder comes before the folder that holds it ("x/a/b" before "x/a"),
    // and the item's own path ends the list.
    for (auto it = holders.rbegin(); it != holders.rend() && named < kNamed; ++it, ++named)
        holding += *it + ", ";
    if (holders.size() > kNamed) holding += "and " + std::to_string(holders.size() - kNamed) + " more, ";
    return "not removed: another file system is mounted inside it at " + mounts +
           " (kept with its files, never entered); kept as they hold it: " + holding + path;
}

}  // namespace

// Takes over rootFd. rootFolder is "" for the machine's own root.
RootFileOperations::RootFileOperations(int rootFd, std::string rootFolder, uid_t uid, gid_t gid)
    : m_rootFd(rootFd), m_rootFolder(std::move(rootFolder)), m_uid(uid), m_gid(gid) {}

// Leaves -1 behind, so only this object closes the root descriptor.
RootFileOperations::RootFileOperations(RootFileOperations&& other) noexcept
    : m_rootFd(other.m_rootFd), m_rootFolder(std::move(other.m_rootFolder)), m_uid(other.m_uid), m_gid(other.m_gid) {
    other.m_rootFd = -1;
}

RootFileOperations::~RootFileOperations() {
    if (m_rootFd >= 0) ::close(m_rootFd);
}

// Example: "/t//" becomes "/t", and "" becomes "/"; a relative folder is refused. The folder is
// opened once, and every later path goes through this descriptor.
std::optional<RootFileOperations> RootFileOperations::open(const std::string& rootFolder, uid_t uid, gid_t gid) {
    std::string folder = rootFolder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty()) folder = "/";
    if (folder.front() != '/') return std::nullopt;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // "/" is kept as "" so that hostPath("/x") gives "/x", not "//x".
    return RootFileOperations(fd, folder == "/" ? std::string() : folder, uid, gid);
}

// A trailing slash is allowed ("/a/b/" passes), but an empty step inside ("/a//b"), "." or "..",
// the root alone, and a first step of ".brisqo" are refused.
bool RootFileOperations::isAcceptablePath(const std::string& path, std::string& why) {
    if (path.empty() || path.front() != '/') {
        why = "refused, not an absolute path of the tree";
        return false;
    }
    size_t start = 1;
    std::vector<std::string_view> parts;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        const std::string_view part(path.data() + start, slash - start);
        // An empty part at the very end is a trailing slash, which is allowed.
        if (part.empty() && slash != path.size()) {
            why = "refused, an empty step in the path";
            return false;
        }
        if (part == "." || part == "..") {
            why = "refused, a \".\" or \"..\" step in the path";
            return false;
        }
        if (!part.empty()) parts.push_back(part);
        start = slash + 1;
    }
    if (parts.empty()) {
        why = "refused, the tree's root itself";
        return false;
    }
    if (parts.front() == ".brisqo") {
        why = "refused, the program's own state in the tree";
        return false;
    }
    return true;
}

// Text only: "/Users/x" under "/mnt/t" gives "/mnt/t/Users/x"; nothing is opened or resolved.
std::string RootFileOperations::hostPath(const std::string& path) const { return m_rootFolder + path; }

// The Trash for an item: .Trashes/UID on its own volume, unless the volume's
// entry is the start-up volume's link to "/"; the user's Trash otherwise.
std::string RootFileOperations::trashFor(const std::string& path, const std::string& trashFolder) const {
    // Example: "/Volumes/Disk/a" for uid 501 gives "/Volumes/Disk/.Trashes/501". A real folder
    // makes readlinkat fail, so the volume's Trash is used; a link whose target is exactly "/"
    // gives trashFolder.
    const std::string volumes = "/Volumes/";
    if (path.compare(0, volumes.size(), volumes) != 0) return trashFolder;
    const std::string rest = path.substr(volumes.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) return trashFolder;  // the volume itself
    const std::string volume = rest.substr(0, slash);
    Fd folder(::openat(m_rootFd, "Volumes", kFolderFlags));
    char target[4096];
    const ssize_t n = folder.valid() ? ::readlinkat(folder.get(), volume.c_str(), target, sizeof target) : -1;
    if (n == 1 && target[0] == '/') return trashFolder;
    return volumes + volume + "/.Trashes/" + std::to_string(m_uid);
}

RootFileOperations::Outcome RootFileOperations::moveToTrash(const std::string& path,
                                                            const std::string& trashFolder) const {
    std::string why;
    auto parent = openParent(m_rootFd, path, why);
    if (!parent) return {false, why};
    struct stat item {};
    if (::fstatat(parent->folder.get(), parent->name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0) {
        // An item that is already missing counts as success.
        if (errno == ENOENT) return {true, "already gone"};
        return {false, "cannot look at the item: " + errorText(errno)};
    }
    const std::string trashPath = trashFor(path, trashFolder);
    // Only the user's own Trash must be an acceptable path whose last step is ".Trash"; a volume's
    // .Trashes path is built by trashFor.
    if (trashPath == trashFolder) {
        if (!isAcceptablePath(trashFolder, why)) return {false, "the Trash: " + why};
        if (components(trashFolder).back() != ".Trash") return {false, "refused, not a Trash folder: " + trashFolder};
    }
    auto trashParent = openParent(m_rootFd, trashPath, why);
    if (!trashParent) return {false, "the Trash: " + why};
    // The Trash is opened once, without following a link, and must be the
    // user's own folder; it is never made here.
    Fd trash(::openat(trashParent->folder.get(), trashParent->name.c_str(), kFolderFlags));
    struct stat st {};
    // Refused unless the Trash was opened as a real folder owned by the user, checked on the
    // descriptor actually opened.
    if (!trash.valid() || ::fstat(trash.get(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != m_uid)
        return {false, "refused, the Trash folder is not the user's own: " + trashPath};
    const bool isFolder = S_ISDIR(item.st_mode);
    // The first try keeps the original name, then copyName from 1 to 100000. RENAME_NOREPLACE
    // makes the check and the move one step, so an existing entry is never overwritten: EEXIST
    // moves on to the next name.
    for (uint64_t n = 0; n <= 100000; ++n) {
        const std::string candidate = n == 0 ? parent->name : copyName(parent->name, n, isFolder);
        if (::renameat2(parent->folder.get(), parent->name.c_str(), trash.get(), candidate.c_str(),
                        RENAME_NOREPLACE) == 0)
            return {true, "moved to " + trashPath + "/" + candidate};
        if (errno == EEXIST) continue;
        // ENOENT may mean either the item or the Trash entry went; it counts as success only when
        // the item itself is gone.
        if (errno == ENOENT &&
            ::fstatat(parent->folder.get(), parent->name.c_str(), &item, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
            return {true, "already gone"};
        return {false, "cannot move it to " + trashPath + ": " + errorText(errno)};
    }
    return {false, "no free name in " + trashPath};
}

RootFileOperations::Outcome RootFileOperations::remove(const std::string& path) const {
    std::string why;
    auto parent = openParent(m_rootFd, path, why);
    if (!parent) return {false, why};
    struct stat st {};
    if (::fstatat(parent->folder.get(), parent->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Outcome{true, "already gone"} : Outcome{false, "cannot look at the item: " + errorText(errno)};
    RemoveWalk walk;
    // The item's device fixes the file system the walk stays on.
    walk.itemDevice = st.st_dev;
    const Removed removed = removeEntry(parent->folder.get(), parent->name, "", true, walk, why);
    if (removed == Removed::Gone) return {true, "removed"};
    const std::string kept = walk.keptMounts.empty() ? std::string() : keptMountsText(path, walk.keptMounts);
    // Kept means everything else went but mounts stay; that counts as failure, with the list of
    // what was kept.
    if (removed == Removed::Kept) return {false, kept};
    return {false, kept.empty() ? why : why + "; " + kept};
}

RootFileOperations::Outcome RootFileOperations::clearFlags(const std::string& path, uint32_t flags) const {
    // Only immutable bits, and at least one. Example: with current A|B and flags A, the flags are
    // set to B, so other bits stay as they are.
    if (flags == 0 || (flags & ~platform::kImmutableFlags) != 0) return {false, "refused, not immutable flags"};
    std::string why;
    auto parent = openParent(m_rootFd, path, why);
    if (!parent) return {false, why};
    std::optional<uint32_t> current = platform::fileFlagsAt(parent->folder.get(), parent->name);
    if (!current) return {false, "cannot read its flags"};
    // Nothing to clear counts as success.
    if (!(*current & flags)) return {true, "not set"};
    if (auto r = platform::setFileFlagsAt(parent->folder.get(), parent->name, *current & ~flags); !r)
        return {false, r.error().message};
    return {true, "cleared"};
}

RootFileOperations::Outcome RootFileOperations::makeVolumeTrash(const std::string& volume) const {
    // A single name only, so the path cannot leave /Volumes.
    if (volume.empty() || volume == "." || volume == ".." || volume.find('/') != std::string::npos)
        return {false, "refused, not a volume's name"};
    // Opened without following a link, so neither /Volumes nor the volume's entry may be a link.
    Fd volumes(::openat(m_rootFd, "Volumes", kFolderFlags));
    if (!volumes.valid()) return {false, "cannot open /Volumes: " + errorText(errno)};
    Fd folder(::openat(volumes.get(), volume.c_str(), kFolderFlags));
    if (!folder.valid()) return {false, "refused, not a volume's folder: " + errorText(errno)};
    // One level, as mkdir makes it: .Trashes itself must be there.
    Fd trashes(::openat(folder.get(), ".Trashes", kFolderFlags));
    struct stat st {};
    if (!trashes.valid() || ::fstat(trashes.get(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {false, "refused, the volume has no .Trashes folder"};
    const std::string name = std::to_string(m_uid);
    // The mode given is reduced by the umask, so fchmod below sets 0700 again.
    const bool madeOwn = ::mkdirat(trashes.get(), name.c_str(), 0700) == 0;
    if (!madeOwn && errno != EEXIST) return {false, "cannot make .Trashes/" + name + ": " + errorText(errno)};
    Fd own(::openat(trashes.get(), name.c_str(), kFolderFlags));
    if (!own.valid() || ::fstat(own.get(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {false, "refused, .Trashes/" + name + " is not a folder"};
    // Only a folder made by this call is handed to the user; one already there must already be the
    // user's own.
    if (madeOwn) {
        // Made just now by root: handed to the user by its descriptor.
        if (::fchown(own.get(), m_uid, m_gid) != 0 || ::fchmod(own.get(), 0700) != 0)
            return {false, "cannot hand .Trashes/" + name + " to the user: " + errorText(errno)};
    } else if (st.st_uid != m_uid) {
        return {false, "refused, .Trashes/" + name + " is not the user's own"};
    }
    return {true, madeOwn ? "made" : "already there"};
}

int RootFileOperations::openForReading(const std::string& path, std::string& why) const {
    auto parent = openParent(m_rootFd, path, why);
    if (!parent) return -1;
    // O_NONBLOCK keeps the open from waiting on a FIFO or device; O_NOFOLLOW makes a final link
    // fail. The caller owns the descriptor returned.
    const int fd = ::openat(parent->folder.get(), parent->name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) why = "cannot open " + path + ": " + errorText(errno);
    return fd;
}

// Runs the same checks as openRootsAlone and closes the descriptor at once.
bool RootFileOperations::isRootsAlone(const std::string& path, std::string& why) const {
    const int fd = openRootsAlone(path, why);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Stricter than openParent: it follows no link at any step. Each folder, the tree's root included,
// must be root's alone before the next step is opened in it, and the last step must be a regular
// file owned by root that neither group nor others may write.
int RootFileOperations::openRootsAlone(const std::string& path, std::string& why) const {
    if (!isAcceptablePath(path, why)) return -1;
    std::vector<std::string> parts = components(path);
    Fd current(::openat(m_rootFd, ".", kFolderFlags));
    // The loop runs only while a folder is open; if the tree's root cannot be opened, it skips to
    // the message at the end.
    for (size_t i = 0; current.valid() && i < parts.size(); ++i) {
        if (!onlyRootWrites(current.get())) {
            why = "refused, a folder on the way is not root's alone";
            return -1;
        }
        const bool last = i + 1 == parts.size();
        Fd next(::openat(current.get(), parts[i].c_str(), last ? O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK : kFolderFlags));
        if (!next.valid()) {
            why = "cannot open " + parts[i] + ": " + errorText(errno);
            return -1;
        }
        if (last) {
            struct stat st {};
            if (::fstat(next.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != 0 ||
                (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
                why = "refused, not a file of root's alone";
                return -1;
            }
            return next.release();
        }
        current = std::move(next);
    }
    // Reached only when the tree's root could not be opened, since parts is never empty and every
    // step either returns or moves on.
    why = "cannot open the tree's root";
    return -1;
}
