#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Knowledge-base scripts name macOS paths literally. They run confined: in
// mount, process, IPC and network namespaces of their own (no host shared
// memory, message queue or semaphore, no abstract socket, no network, the
// loopback included), the script's root is an empty, read-only file system
// that shows the system's programs, libraries and settings read-only at
// their places (the password database, shadow and gshadow, as an empty file
// no one can read), the other folders on its PATH (the command shims) and
// its own folder read-only, a few devices read-only (usable, but their mode,
// owner and times cannot change), a process table of the namespace alone,
// and, writable, only what the script may change: under a virtual root the
// tree, at its own place (so "${BRISQO_ROOT}/..." paths work); at the
// machine's own root the folders of a Mac's layout that exist there, each at
// its place. Nothing writable lets a set-user-ID or set-group-ID bit count
// (nosuid), nor a device file (nodev), and the script can make no file with
// such a bit: a seccomp filter refuses every call that would set one (chmod
// and its kin, and the calls that create files, folders and nodes with a
// mode), and every keyring call. The script runs without
// capabilities and cannot gain any (no new privileges); run by a user, the
// namespaces are set up under a user namespace that maps the user to root,
// and the script runs as the user again.
//
// Every place shown is resolved once, when the confinement starts, and held
// by a descriptor from then on: what gets bound is what was opened, never a
// path looked up again, so a folder swapped for a link meanwhile changes
// nothing.
//
// The confinement is a mode of the privileged helper's program,
// `brisqo-root-helper --confine [--writable FOLDER]... ROOT SCRIPT [ARGUMENT]...`,
// run inside `unshare` (confinementCommand). ROOT is the tree's folder, or
// "/" for the machine's own root, with the folders the script may change
// given by --writable. When the confinement cannot be set up it runs nothing
// and exits with kConfinementFailedStatus.
inline constexpr int kConfinementFailedStatus = 125;
inline constexpr std::string_view kConfineOption = "--confine";
inline constexpr std::string_view kWritableOption = "--writable";

// The unshare command line for a process with these rights: new mount,
// process, IPC and network namespaces for root, inside a new user namespace
// that maps the user to root for a user.
std::vector<std::string> confinementCommand(bool asRoot);

// The top folders of a Mac's layout that a root script may change, those of
// them that are real folders (not links) in `machineFolder`, as places of
// the root ("/Applications", ...). The system's own folders (/System, /usr,
// /bin, /etc, ...) are not among them.
std::vector<std::string> machineRootWritablePlaces(const std::string& machineFolder = "/");

// What the confinement shows, resolved and opened once.
class ConfinementPlan {
public:
    struct Request {
        std::string root;                   // the tree's folder; "/" for the machine's own root
        std::vector<std::string> writable;  // at "/": the folders the script may change
        std::string script;                 // the script file, an absolute path
        std::string searchPath;             // the script's PATH
    };
    enum class Kind { ReadOnly, Writable, Device };
    struct Bind {
        std::string place;  // where it shows inside
        std::string host;   // what it was on the host when opened
        Kind kind = Kind::ReadOnly;
        int fd = -1;        // what gets bound
    };

    // Resolves every place and opens it; nothing when the request cannot be
    // confined (`why` says so).
    static std::optional<ConfinementPlan> make(const Request& request, std::string& why);
    ConfinementPlan(ConfinementPlan&& other) noexcept;
    ConfinementPlan& operator=(ConfinementPlan&& other) noexcept;
    ConfinementPlan(const ConfinementPlan&) = delete;
    ConfinementPlan& operator=(const ConfinementPlan&) = delete;
    ~ConfinementPlan();

    const std::vector<Bind>& binds() const { return m_binds; }
    // System places that are links on the host ("/bin" -> "usr/bin"): the
    // same links in the new root.
    const std::vector<std::pair<std::string, std::string>>& links() const { return m_links; }

    // Makes the new root in this process's mount namespace, which must be
    // its own (as must its process namespace, for /proc), and moves into
    // it. The process table is read-only unless `writableProcess` (a user's
    // namespace, where the kernel's settings obey root's capabilities, which
    // the script will not have).
    bool enter(bool writableProcess, std::string& why) const;

private:
    ConfinementPlan() = default;
    std::vector<Bind> m_binds;
    std::vector<std::pair<std::string, std::string>> m_links;
    std::vector<std::string> m_hidden;  // files shown as an empty file no one can read
};

// Refuses, for this process and what it runs from now on, every call that
// would make a file or folder set-user-ID or set-group-ID (and the creating
// calls whose mode cannot be checked, openat2 and io_uring, as not there),
// and every keyring call (add_key, request_key, keyctl). Sets
// no-new-privileges.
bool filterScriptCalls(std::string& why);

// The confinement itself: `arguments` are those after --confine. Runs the
// script in place of this process; returns kConfinementFailedStatus when it
// cannot.
int runConfinement(const std::vector<std::string>& arguments);
