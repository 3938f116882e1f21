#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/ProcessTable.h"

// Open-document requests between the user's own programs: a running program
// listens on a local socket, and another process hands it a list of files to
// open. Paths travel as host paths (the receiver maps them back into the
// root with logicalPathFromHostPath, which refuses anything outside it).
//
// The socket lies in a folder of mode 0700 owned by the user (checked before
// every use): "brisqo" under XDG_RUNTIME_DIR, else "Endpoints" in a folder
// the caller names. Its name is the program's identifier plus a short hash of
// the virtual root, so instances on different roots never meet. Sockets are
// bound and connected through an open descriptor of the folder, so a long
// folder path is never shortened. Only peers with this process's uid are
// served. A request is at most kMaxPaths absolute paths of at most
// kMaxPathBytes each.
//
// One instance per address, so per user, program and root: an instance
// takes an exclusive lock on "<name>.lock" beside the socket before it
// listens and keeps it while it runs, and the lock file names it (pid and
// start time). A socket found while holding the lock is one an ended
// instance left, and is replaced.
namespace platform {

inline constexpr size_t kMaxOpenRequestPaths = 256;
inline constexpr size_t kMaxOpenRequestPathBytes = 4096;

struct EndpointAddress {
    std::string folder;  // physical
    std::string name;
};

// The address of a program's endpoint. `fallbackParent` (physical) holds
// the socket folder when XDG_RUNTIME_DIR is unset or unusable.
EndpointAddress endpointAddress(std::string_view programId, std::string_view fallbackParent);

// The socket folder, created (0700) when missing, opened without following
// a link and checked: a folder of this user with no group or other rights.
Result<int> openEndpointFolder(const std::string& folder, bool create);

// Whether a connected peer may be served: only one with our own uid.
bool isPeerAllowed(uid_t peerUid, uid_t ownUid);

// Request wire format: "BRQ1", a 32-bit count, then per path a 32-bit length
// and its bytes (little endian). Answer: one byte, 1 when taken.
std::string encodeOpenRequest(const std::vector<std::string>& paths);
std::optional<std::vector<std::string>> decodeOpenRequest(std::string_view bytes);

// A file handed to a running instance, as the logical path: a host path
// inside the virtual root (logicalPathInsideRoot), or one in the program's
// own host folders, which map to themselves; nothing for any other path (or
// a relative one).
std::optional<std::string> logicalPathFromHostPath(std::string_view hostPath);

class OpenRequestEndpoint {
public:
    // Receives the (host) paths of one request on the main queue.
    using Handler = std::function<void(std::vector<std::string> hostPaths)>;

    // Takes the address's instance lock and listens there. EADDRINUSE while
    // another instance holds the lock (whether or not it listens yet).
    static Result<std::unique_ptr<OpenRequestEndpoint>> listen(const EndpointAddress& address, Handler handler);
    ~OpenRequestEndpoint();
    OpenRequestEndpoint(const OpenRequestEndpoint&) = delete;
    OpenRequestEndpoint& operator=(const OpenRequestEndpoint&) = delete;

    struct State;

private:
    explicit OpenRequestEndpoint(std::shared_ptr<State> state);
    std::shared_ptr<State> m;
};

// Hands paths to the instance listening at the address, waiting a few
// seconds for its answer. ECONNREFUSED when no instance answers there.
Result<void> sendOpenRequest(const EndpointAddress& address, const std::vector<std::string>& hostPaths);

// The process that holds the address's instance lock now; nothing when no
// running process holds it.
std::optional<ProcessIdentity> instanceHolder(const EndpointAddress& address);

// A program's start as the one instance at the address: listens there, or,
// while another instance holds it, hands that instance `hostPaths` and
// answers nullptr (this process then ends). An instance that holds the lock
// but does not listen yet (it is starting, or ending) is tried again until it
// answers or lets the lock go, for at most `waitSeconds` and only while
// `keepTrying` (when given) answers true. EADDRINUSE when the running
// instance did not take the paths; any other error is this process's own
// failure to listen.
Result<std::unique_ptr<OpenRequestEndpoint>> listenOrHandOver(const EndpointAddress& address,
                                                              OpenRequestEndpoint::Handler handler,
                                                              const std::vector<std::string>& hostPaths,
                                                              double waitSeconds = 60,
                                                              const std::function<bool()>& keepTrying = {});

}  // namespace platform
