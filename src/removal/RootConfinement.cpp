#include "removal/RootConfinement.h"

#include <fcntl.h>
#include <seccomp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/Text.h"

namespace {

// The system's programs, libraries and settings, shown read-only at their places.
constexpr std::array<std::string_view, 8> kSystemPlaces{"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32", "/etc"};
// The top folders of a Mac's layout that root may change there. /System is
// the system's own (read-only on a Mac too); /usr/local and /opt are shared
// with this machine's own system and stay read-only.
constexpr std::array<std::string_view, 5> kMacWritablePlaces{"/Applications", "/Library", "/Users", "/Volumes", "/private"};
constexpr std::array<std::string_view, 5> kDevices{"null", "zero", "full", "random", "urandom"};
// The password database: those of its files in /etc that exist are shown
// as an empty file no one can read.
constexpr std::array<std::string_view, 4> kHiddenEtcFiles{"shadow", "gshadow", "shadow-", "gshadow-"};

// fchmodat2 is newer than the C library's and libseccomp's tables; its
// number is the same on every architecture that has the common table.
#ifdef __NR_fchmodat2
constexpr int kFchmodat2 = __NR_fchmodat2;
#else
constexpr int kFchmodat2 = 452;
#endif

bool isAtOrBelow(std::string_view path, std::string_view folder) {
    return path.size() >= folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || folder == "/" || path[folder.size()] == '/');
}

// The steps of an absolute path, without empty and "." steps; false for a
// relative path or one with a ".." step.
bool plainSteps(std::string_view path, std::vector<std::string>& steps) {
    steps.clear();
    if (path.empty() || path.front() != '/') return false;
    size_t start = 1;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        const std::string_view step = path.substr(start, slash - start);
        if (step == "..") return false;
        if (!step.empty() && step != ".") steps.emplace_back(step);
        start = slash + 1;
    }
    return true;
}

// What an open descriptor names on the host, as the kernel tells it.
std::string hostPathOf(int fd) {
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n > 0 && size_t(n) < sizeof buffer ? std::string(buffer, size_t(n)) : std::string();
}

bool isSystemPlace(std::string_view path) {
    for (std::string_view place : kSystemPlaces)
        if (isAtOrBelow(path, place)) return true;
    return false;
}

void closeAll(std::vector<ConfinementPlan::Bind>& binds) {
    for (auto& bind : binds)
        if (bind.fd >= 0) ::close(bind.fd);
    binds.clear();
}

// The place inside the new root whose top is `top`, made where missing
// (a folder, or for a device an empty file), walked without following any
// link; a descriptor of it, or -1.
int placeIn(int top, const std::string& place, bool file) {
    std::vector<std::string> steps;
    if (!plainSteps(place, steps) || steps.empty()) return -1;
    int folder = ::fcntl(top, F_DUPFD_CLOEXEC, 0);
    for (size_t i = 0; folder >= 0 && i < steps.size(); ++i) {
        const bool last = i + 1 == steps.size();
        const char* name = steps[i].c_str();
        if (last && file) {
            const int made = ::openat(folder, name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (made >= 0) ::close(made);
        } else if (::mkdirat(folder, name, 0755) != 0 && errno != EEXIST) {
            ::close(folder);
            return -1;
        }
        const int next = ::openat(folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC | (last && file ? 0 : O_DIRECTORY));
        ::close(folder);
        folder = next;
    }
    return folder;
}

bool fail(std::string& why, std::string text) {
    why = std::move(text);
    return false;
}

}  // namespace

std::vector<std::string> confinementCommand(bool asRoot) {
    // IPC and network namespaces of their own: no host shared memory,
    // message queue or semaphore, no abstract socket, and no network at all
    // (the new loopback stays down).
    if (asRoot) return {"/usr/bin/unshare", "--mount", "--pid", "--ipc", "--net", "--fork", "--kill-child", "--"};
    return {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "--pid", "--ipc", "--net", "--fork",
            "--kill-child", "--"};
}

std::vector<std::string> machineRootWritablePlaces(const std::string& machineFolder) {
    std::string top = machineFolder;
    while (!top.empty() && top.back() == '/') top.pop_back();
    std::vector<std::string> places;
    for (std::string_view place : kMacWritablePlaces) {
        struct stat st {};
        if (::lstat((top + std::string(place)).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) places.emplace_back(place);
    }
    return places;
}

// --- the plan ---

ConfinementPlan::ConfinementPlan(ConfinementPlan&& other) noexcept
    : m_binds(std::move(other.m_binds)), m_links(std::move(other.m_links)), m_hidden(std::move(other.m_hidden)) {
    other.m_binds.clear();
}

ConfinementPlan& ConfinementPlan::operator=(ConfinementPlan&& other) noexcept {
    if (this != &other) {
        closeAll(m_binds);
        m_binds = std::move(other.m_binds);
        m_links = std::move(other.m_links);
        m_hidden = std::move(other.m_hidden);
        other.m_binds.clear();
    }
    return *this;
}

ConfinementPlan::~ConfinementPlan() { closeAll(m_binds); }

std::optional<ConfinementPlan> ConfinementPlan::make(const Request& request, std::string& why) {
    ConfinementPlan plan;
    auto refuse = [&why](std::string text) {
        why = std::move(text);
        return std::nullopt;
    };
    std::vector<std::string> steps;
    const bool machine = request.root == "/";
    if (!plainSteps(request.root, steps)) return refuse("no root");
    if (!machine && !request.writable.empty())
        return refuse("folders to change are named only for the machine's own root");
    if (!plainSteps(request.script, steps) || steps.empty())
        return refuse("the script is not named by an absolute path");
    auto add = [&plan](std::string place, int fd, Kind kind) {
        plan.m_binds.push_back({std::move(place), hostPathOf(fd), kind, fd});
    };

    for (std::string_view name : kSystemPlaces) {
        const std::string place(name);
        struct stat st {};
        if (::lstat(place.c_str(), &st) != 0) continue;
        if (S_ISLNK(st.st_mode)) {
            char target[4096];
            const ssize_t n = ::readlink(place.c_str(), target, sizeof target);
            if (n <= 0 || size_t(n) >= sizeof target) return refuse("the system's link " + place);
            plan.m_links.emplace_back(place, std::string(target, size_t(n)));
        } else if (S_ISDIR(st.st_mode)) {
            const int fd = ::open(place.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) return refuse("showing " + place);
            add(place, fd, Kind::ReadOnly);
            if (place != "/etc") continue;
            for (std::string_view name : kHiddenEtcFiles) {
                const std::string file = place + "/" + std::string(name);
                struct stat hidden {};
                if (::fstatat(fd, std::string(name).c_str(), &hidden, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno == ENOENT) continue;
                    return refuse("hiding " + file);
                }
                if (!S_ISREG(hidden.st_mode)) return refuse("hiding " + file + ": not a file");
                plan.m_hidden.push_back(file);
            }
        }
    }
    for (std::string_view device : kDevices) {
        const std::string place = "/dev/" + std::string(device);
        const int fd = ::open(place.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return refuse(place);
        add(place, fd, Kind::Device);
    }
    // The other folders on the script's PATH (the command shims) and the
    // script's own folder (what it was handed beside it), read-only.
    std::vector<std::string> extras;
    for (size_t start = 0; start <= request.searchPath.size();) {
        size_t colon = request.searchPath.find(':', start);
        if (colon == std::string::npos) colon = request.searchPath.size();
        extras.push_back(request.searchPath.substr(start, colon - start));
        start = colon + 1;
    }
    extras.push_back(request.script.substr(0, request.script.rfind('/')));
    std::vector<std::string> shown;
    for (const std::string& place : extras) {
        if (!plainSteps(place, steps) || steps.empty()) continue;
        bool known = false;
        for (const auto& s : shown) known = known || s == place;
        if (known) continue;
        const int fd = ::open(place.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        const std::string real = hostPathOf(fd);
        if (real.empty() || real == "/" || isSystemPlace(real)) {
            ::close(fd);
            continue;
        }
        shown.push_back(place);
        add(place, fd, Kind::ReadOnly);
    }

    if (machine) {
        for (const std::string& place : request.writable) {
            if (!plainSteps(place, steps) || steps.empty() || isSystemPlace(place))
                return refuse("not a folder the script may change: " + place);
            for (std::string_view system : kSystemPlaces)
                if (isAtOrBelow(system, place)) return refuse("not a folder the script may change: " + place);
            const int fd = ::open(place.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0 && errno == ENOENT) continue;  // only those that exist
            if (fd < 0) return refuse("opening " + place);
            if (hostPathOf(fd) != place) {
                ::close(fd);
                return refuse("a folder to change is reached through a link: " + place);
            }
            add(place, fd, Kind::Writable);
        }
        return plan;
    }
    // The tree, writable, at the place its paths name: opened here, once.
    const int fd = ::open(request.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return refuse("the root is not a folder");
    struct stat tree {}, machineRoot {};
    if (::fstat(fd, &tree) != 0 || ::stat("/", &machineRoot) != 0 ||
        (tree.st_dev == machineRoot.st_dev && tree.st_ino == machineRoot.st_ino)) {
        ::close(fd);
        return refuse("the root is the machine's own");
    }
    add(request.root, fd, Kind::Writable);
    return plan;
}

bool ConfinementPlan::enter(bool writableProcess, std::string& why) const {
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return fail(why, "mount propagation");
    // The new root is an empty file system of its own, read-only in the end.
    if (::mount("brisqo-root", "/tmp", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0)
        return fail(why, "a root file system");
    const int top = ::open("/tmp", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return fail(why, "a root file system");
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeTop{top};
    for (const char* folder : {".old", "dev", "proc"})
        if (::mkdirat(top, folder, 0755) != 0) return fail(why, "a root file system");
    for (const auto& [place, target] : m_links)
        if (::symlinkat(target.c_str(), top, place.c_str() + 1) != 0) return fail(why, "the system's link " + place);
    // Shows the detached mount `tree` at `target` with these flags.
    auto show = [&why](int tree, int target, uint64_t flags, unsigned recursive, const std::string& place) {
        mount_attr attributes{};
        attributes.attr_set = flags;
        if (::mount_setattr(tree, "", AT_EMPTY_PATH | recursive, &attributes, sizeof attributes) != 0)
            return fail(why, "showing " + place + " with its flags: " + std::strerror(errno));
        if (::move_mount(tree, "", target, "", MOVE_MOUNT_F_EMPTY_PATH | MOVE_MOUNT_T_EMPTY_PATH) != 0)
            return fail(why, "showing " + place + ": " + std::strerror(errno));
        return true;
    };
    for (const Bind& bind : m_binds) {
        const int target = placeIn(top, bind.place, bind.kind == Kind::Device);
        if (target < 0) return fail(why, "the place of " + bind.place);
        Closer closeTarget{target};
        const unsigned recursive = bind.kind == Kind::Writable ? AT_RECURSIVE : 0;
        const int tree = ::open_tree(bind.fd, "", OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_EMPTY_PATH | recursive);
        if (tree < 0) return fail(why, "showing " + bind.place + ": " + std::strerror(errno));
        Closer closeTree{tree};
        // Only what the script may change is writable. The devices are read-only
        // too: reading and writing them still works, but their mode, owner and
        // times, which are the host's, cannot change.
        uint64_t flags = MOUNT_ATTR_NOSUID;
        if (bind.kind != Kind::Device) flags |= MOUNT_ATTR_NODEV;
        if (bind.kind != Kind::Writable) flags |= MOUNT_ATTR_RDONLY;
        if (!show(tree, target, flags, recursive, bind.place)) return false;
    }
    if (!m_hidden.empty()) {
        // An empty file no one may read, bound over each hidden file; made
        // in the folder the machine's root moves to, which goes.
        constexpr const char* kEmpty = ".old/empty";
        const int made = ::openat(top, kEmpty, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0);
        if (made < 0) return fail(why, "an empty file");
        ::close(made);
        for (const std::string& place : m_hidden) {
            const size_t slash = place.rfind('/');
            const int folder = placeIn(top, place.substr(0, slash), false);
            if (folder < 0) return fail(why, "the place of " + place);
            const int target = ::openat(folder, place.c_str() + slash + 1, O_PATH | O_NOFOLLOW | O_CLOEXEC);
            ::close(folder);
            if (target < 0) return fail(why, "hiding " + place + ": " + std::strerror(errno));
            Closer closeTarget{target};
            struct stat file {};
            if (::fstat(target, &file) != 0 || !S_ISREG(file.st_mode)) return fail(why, "hiding " + place + ": not a file");
            const int tree = ::open_tree(top, kEmpty, OPEN_TREE_CLONE | OPEN_TREE_CLOEXEC | AT_SYMLINK_NOFOLLOW);
            if (tree < 0) return fail(why, "hiding " + place + ": " + std::strerror(errno));
            Closer closeTree{tree};
            if (!show(tree, target, MOUNT_ATTR_RDONLY | MOUNT_ATTR_NOSUID | MOUNT_ATTR_NODEV | MOUNT_ATTR_NOEXEC, 0, place))
                return false;
        }
        if (::unlinkat(top, kEmpty, 0) != 0) return fail(why, "an empty file");
    }
    for (const auto& [name, target] : {std::pair{"dev/fd", "/proc/self/fd"}, std::pair{"dev/stdin", "/proc/self/fd/0"},
                                       std::pair{"dev/stdout", "/proc/self/fd/1"}, std::pair{"dev/stderr", "/proc/self/fd/2"}})
        if (::symlinkat(target, top, name) != 0) return fail(why, "/dev");
    if (::fchdir(top) != 0 || ::syscall(SYS_pivot_root, ".", ".old") != 0 || ::chdir("/") != 0)
        return fail(why, "pivot_root");
    // A process table of the namespace's own processes only. The kernel's
    // settings there obey root's uid, not its capabilities: read-only for root.
    const unsigned long procFlags = MS_NOSUID | MS_NODEV | MS_NOEXEC | (writableProcess ? 0 : MS_RDONLY);
    if (::mount("proc", "/proc", "proc", procFlags, nullptr) != 0) return fail(why, "a process table of its own");
    if (::umount2("/.old", MNT_DETACH) != 0 || ::rmdir("/.old") != 0) return fail(why, "leaving the machine's root");
    mount_attr readOnly{};
    readOnly.attr_set = MOUNT_ATTR_RDONLY;
    if (::mount_setattr(AT_FDCWD, "/", 0, &readOnly, sizeof readOnly) != 0) return fail(why, "a read-only root");
    return true;
}

// --- the calls a script may not make ---

bool filterScriptCalls(std::string& why) {
    scmp_filter_ctx filter = ::seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) return fail(why, "a system call filter");
    struct Freer {
        scmp_filter_ctx filter;
        ~Freer() { ::seccomp_release(filter); }
    } freer{filter};
    // Calls of another architecture's table (a 32-bit program) would pass
    // unchecked: such a program ends instead.
    if (::seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) != 0)
        return fail(why, "a system call filter");
    // The calls that take a mode, and which argument it is; for the calls
    // that open, the argument of the flags that make them create a file.
    struct Call {
        int number;
        unsigned mode;
        int flags;
    };
    const Call calls[] = {{SCMP_SYS(chmod), 1, -1},  {SCMP_SYS(fchmod), 1, -1}, {SCMP_SYS(fchmodat), 2, -1},
                          {kFchmodat2, 2, -1},       {SCMP_SYS(mkdir), 1, -1},  {SCMP_SYS(mkdirat), 2, -1},
                          {SCMP_SYS(mknod), 1, -1},  {SCMP_SYS(mknodat), 2, -1}, {SCMP_SYS(creat), 1, -1},
                          {SCMP_SYS(open), 2, 1},    {SCMP_SYS(openat), 3, 2}};
    const auto refused = SCMP_ACT_ERRNO(EPERM);
    for (const scmp_datum_t bit : {scmp_datum_t(S_ISUID), scmp_datum_t(S_ISGID)}) {
        for (const Call& call : calls) {
            const scmp_arg_cmp mode{call.mode, SCMP_CMP_MASKED_EQ, bit, bit};
            int rc = 0;
            if (call.flags < 0) {
                rc = ::seccomp_rule_add(filter, refused, call.number, 1, mode);
            } else {
                for (const scmp_datum_t creates : {scmp_datum_t(O_CREAT), scmp_datum_t(O_TMPFILE)}) {
                    const scmp_arg_cmp flags{unsigned(call.flags), SCMP_CMP_MASKED_EQ, creates, creates};
                    rc = rc ? rc : ::seccomp_rule_add(filter, refused, call.number, 2, flags, mode);
                }
            }
            // A call this architecture does not have (open, on some) needs no rule.
            if (rc != 0 && call.number >= 0) return fail(why, "a system call filter: " + std::string(std::strerror(-rc)));
        }
    }
    // openat2 and io_uring take the mode where no filter can read it: they
    // are not there, and programs fall back to openat.
    for (const int number : {SCMP_SYS(openat2), SCMP_SYS(io_uring_setup)})
        if (const int rc = ::seccomp_rule_add(filter, SCMP_ACT_ERRNO(ENOSYS), number, 0); rc != 0)
            return fail(why, "a system call filter: " + std::string(std::strerror(-rc)));
    // No namespace of the script's keeps it from its user's keyrings (a root
    // script's are root's own): no keyring calls at all.
    for (const int number : {SCMP_SYS(add_key), SCMP_SYS(request_key), SCMP_SYS(keyctl)})
        if (const int rc = ::seccomp_rule_add(filter, refused, number, 0); rc != 0)
            return fail(why, "a system call filter: " + std::string(std::strerror(-rc)));
    if (const int rc = ::seccomp_load(filter); rc != 0)
        return fail(why, "a system call filter: " + std::string(std::strerror(-rc)));
    return true;
}

// --- the confinement's program ---

int runConfinement(const std::vector<std::string>& arguments) {
    auto failed = [](const std::string& why) {
        // The reason may name the root or a folder: escaped for the terminal.
        std::fprintf(stderr, "brisqo: no confinement to the root for the script: %s\n",
                     platform::escapedForTerminal(why).c_str());
        return kConfinementFailedStatus;
    };
    ConfinementPlan::Request request;
    size_t i = 0;
    for (; i + 1 < arguments.size() && arguments[i] == kWritableOption; i += 2) request.writable.push_back(arguments[i + 1]);
    if (i >= arguments.size()) return failed("no root");
    request.root = arguments[i++];
    if (i >= arguments.size()) return failed("no script");
    request.script = arguments[i++];
    if (const char* path = std::getenv("PATH")) request.searchPath = path;
    if (::getpid() != 1) return failed("no process namespace of its own");
    // Run by root, or by a user whom a user namespace of its own maps to root
    // here ("0 <uid> 1"): the script then runs as that user again.
    unsigned long innerUid = 0, outerUid = 0, uidCount = 0, innerGid = 0, outerGid = 0, gidCount = 0;
    {
        std::ifstream uids("/proc/self/uid_map"), gids("/proc/self/gid_map");
        if (!(uids >> innerUid >> outerUid >> uidCount) || !(gids >> innerGid >> outerGid >> gidCount))
            return failed("the user map");
    }
    const bool asUser = innerUid == 0 && uidCount == 1 && outerUid != 0;
    std::string why;
    std::optional<ConfinementPlan> plan = ConfinementPlan::make(request, why);
    if (!plan) return failed(why);
    if (!plan->enter(asUser, why)) return failed(why);
    plan.reset();
    if (!filterScriptCalls(why)) return failed(why);
    // Nothing of the caller's reaches the script but its standard descriptors.
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0) return failed("closing the descriptors");

    // No capabilities, none to be had again (no new privileges).
    std::vector<std::string> command;
    if (asUser)
        command = {"/usr/bin/unshare", "--user", "--map-user=" + std::to_string(outerUid),
                   "--map-group=" + std::to_string(outerGid), "--keep-caps", "--"};
    for (const char* word : {"/usr/bin/setpriv", "--no-new-privs", "--inh-caps=-all", "--bounding-set=-all", "--",
                             "/bin/bash", "--"})
        command.emplace_back(word);
    command.push_back(request.script);
    command.insert(command.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
    std::vector<char*> argv;
    for (auto& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    return failed("dropping the rights");
}
