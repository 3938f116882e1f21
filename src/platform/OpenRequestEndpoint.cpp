/*
 * Carries open-document requests from a later start of a program to the one already running, over
 * a local socket. listenOrHandOver tries listen first: listen takes the "<name>.lock" file lock
 * through takeInstanceLock, binds the socket through the opened folder's descriptorPath, and
 * starts a thread whose run loop accepts clients. serve checks the peer's uid, reads with
 * readRequest, decodes with decodeOpenRequest, queues the paths on the main queue and answers one
 * byte. While another instance holds the lock, sendOpenRequest encodes the paths and waits for
 * that byte. The destructor wakes the thread through a pipe, joins it, then removes its own socket
 * and the lock file while still holding the lock.
 */
#include "platform/OpenRequestEndpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

namespace platform {

namespace {

constexpr std::string_view kMagic = "BRQ1";
// Bounds each single wait for readiness while reading or sending; a whole request may take longer
// as long as bytes keep arriving.
constexpr int kIoTimeoutMs = 3000;
constexpr std::string_view kLockSuffix = ".lock";

// Folds each byte into a 64-bit value (xor, then multiply) and writes its top 32 bits as eight
// lowercase hex digits, so the same root text always gives the same eight characters in the socket
// name.
std::string shortHash(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char* digits = "0123456789abcdef";
    std::string out;
    // Most significant nibble first: i = 0 takes bits 60 to 63, i = 7 takes bits 32 to 35.
    for (int i = 0; i < 8; ++i) out.push_back(digits[(h >> (60 - 4 * i)) & 0xf]);
    return out;
}

// Little endian whatever the host's byte order: 5 is written as the bytes 05 00 00 00.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
}

// Consumes four bytes; answers false and leaves `in` untouched when fewer remain.
bool getU32(std::string_view& in, uint32_t& v) {
    if (in.size() < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(in[i])) << (8 * i);
    in.remove_prefix(4);
    return true;
}

// A poll interrupted by a signal is retried with the full timeout; timeout and any other poll
// error answer false.
bool waitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

// MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE; EAGAIN
// waits for writability again.
bool sendAll(int fd, std::string_view data) {
    while (!data.empty()) {
        if (!waitFor(fd, POLLOUT, kIoTimeoutMs)) return false;
        const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        data.remove_prefix(size_t(n));
    }
    return true;
}

// Reads one request: the header first, then exactly the announced lengths,
// refusing anything beyond the bounds before reading it.
std::optional<std::string> readRequest(int fd) {
    std::string buffer;
    // Appends exactly `count` bytes to buffer, at most 4096 per recv; false on timeout, on error
    // or when the peer ends the stream (n == 0).
    auto readExactly = [&](size_t count) {
        while (count > 0) {
            if (!waitFor(fd, POLLIN, kIoTimeoutMs)) return false;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, std::min(count, sizeof chunk), 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return false;
            buffer.append(chunk, size_t(n));
            count -= size_t(n);
        }
        return true;
    };
    // Header: the four magic bytes, then the 32-bit path count.
    if (!readExactly(8) || std::string_view(buffer).substr(0, 4) != kMagic) return std::nullopt;
    std::string_view header(buffer);
    header.remove_prefix(4);
    uint32_t count = 0;
    getU32(header, count);
    // The count is checked before any path is read, so at most 256 length fields are ever awaited.
    if (count > kMaxOpenRequestPaths) return std::nullopt;
    for (uint32_t i = 0; i < count; ++i) {
        if (!readExactly(4)) return std::nullopt;
        // The length field just read is the last four bytes of buffer.
        std::string_view lengthBytes(buffer);
        lengthBytes.remove_prefix(buffer.size() - 4);
        uint32_t length = 0;
        getU32(lengthBytes, length);
        // A zero or over-long length ends the request before its bytes are read, so buffer never
        // exceeds 8 + 256 × (4 + 4096) bytes.
        if (length == 0 || length > kMaxOpenRequestPathBytes) return std::nullopt;
        if (!readExactly(length)) return std::nullopt;
    }
    // Answers the raw bytes, header included; only the lengths are checked here, and
    // decodeOpenRequest checks the content.
    return buffer;
}

// The path goes through the folder's descriptor, so its length does not depend on the folder's own
// path; it must fit sun_path with its terminating zero.
Result<UniqueFd> connectTo(int folderFd, const std::string& name) {
    UniqueFd sock(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!sock.valid()) return Error::posix(errno, "socket");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = descriptorPath(folderFd, name);
    if (path.size() >= sizeof addr.sun_path) return Error::posix(ENAMETOOLONG, name);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(sock.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int err = errno;
        // A name that is gone or no longer listened on: no instance answers.
        return Error::posix(err == ENOENT ? ECONNREFUSED : err, name);
    }
    return sock;
}

std::string lockNameFor(const std::string& socketName) { return socketName + std::string(kLockSuffix); }

// Takes the instance lock, or EADDRINUSE while another instance holds it.
// An instance removes its lock file as it ends, still holding the lock, so a
// lock taken on a file that no longer has the name is worth nothing: the name
// is looked at again once the lock is held, and a replaced file is opened
// anew. The holder then writes its identity into the file.
Result<UniqueFd> takeInstanceLock(int folderFd, const std::string& lockName) {
    // Loops only after finding that the locked file lost its name, or after an interrupted flock;
    // after 16 such rounds answers EAGAIN.
    for (int attempt = 0; attempt < 16; ++attempt) {
        // O_NOFOLLOW refuses a symbolic link under the name, and O_NONBLOCK keeps the open from
        // blocking on something other than a regular file placed there.
        UniqueFd fd(::openat(folderFd, lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
        if (!fd.valid()) return Error::posix(errno, lockName);
        // A file that is not a regular file owned by this user is reported as EEXIST and neither
        // locked nor written.
        struct stat held {};
        if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid())
            return Error::posix(EEXIST, lockName);
        // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK, reported as
        // EADDRINUSE.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) return Error::posix(EADDRINUSE, lockName);
            if (errno == EINTR) continue;
            return Error::posix(errno, lockName);
        }
        // Compares device and inode of the name with those of the locked file; a mismatch goes
        // round again and opens the new file.
        struct stat named {};
        if (::fstatat(folderFd, lockName.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != held.st_dev ||
            named.st_ino != held.st_ino)
            continue;
        const ProcessIdentity self = currentProcess();
        // For example "4242 123456\n"; instanceHolder reads this text back.
        const std::string identity = std::to_string(self.pid) + " " + std::to_string(self.startTime) + "\n";
        // Truncated first so that no tail of a longer earlier identity stays in the file.
        if (::ftruncate(fd.get(), 0) != 0 || ::pwrite(fd.get(), identity.data(), identity.size(), 0) != ssize_t(identity.size()))
            return Error::posix(errno, lockName);
        return fd;
    }
    return Error::posix(EAGAIN, lockName);
}

}  // namespace

// For programId "viewer" the name is "viewer-" plus eight hex digits of the root plus ".sock".
EndpointAddress endpointAddress(std::string_view programId, std::string_view fallbackParent) {
    EndpointAddress address;
    address.name = std::string(programId) + "-" + shortHash(rootFolder()) + ".sock";
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR counts only when absolute, an existing folder and owned by this user;
    // otherwise the fallback folder is used.
    if (runtime && runtime[0] == '/') {
        struct stat st {};
        if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
            address.folder = std::string(runtime) + "/brisqo";
            return address;
        }
    }
    address.folder = std::string(fallbackParent) + "/Endpoints";
    return address;
}

Result<int> openEndpointFolder(const std::string& folder, bool create) {
    if (folder.empty() || folder.front() != '/') return Error::posix(EINVAL, folder);
    // EEXIST is accepted: an existing folder is checked below exactly like a new one.
    if (create && ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Error::posix(errno, folder);
    // O_PATH: the descriptor only names the folder, for the *at calls and descriptorPath.
    const int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return Error::posix(errno, folder);
    struct stat st {};
    // The 077 mask refuses the folder when any group or other permission bit is set.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
        ::close(fd);
        return Error::posix(EACCES, "socket folder must be this user's and private: " + folder);
    }
    return fd;
}

bool isPeerAllowed(uid_t peerUid, uid_t ownUid) { return peerUid == ownUid; }

// For {"/a"} this gives "BRQ1", 01 00 00 00, 02 00 00 00, "/a": 14 bytes; sendOpenRequest checks
// the bounds before encoding.
std::string encodeOpenRequest(const std::vector<std::string>& paths) {
    std::string out(kMagic);
    putU32(out, uint32_t(paths.size()));
    for (const auto& path : paths) {
        putU32(out, uint32_t(path.size()));
        out += path;
    }
    return out;
}

// Refuses a wrong magic, a count or length out of bounds, a truncated path, a relative path or one
// with a zero byte, and trailing bytes; any of these refuses the whole request.
std::optional<std::vector<std::string>> decodeOpenRequest(std::string_view bytes) {
    if (bytes.substr(0, kMagic.size()) != kMagic) return std::nullopt;
    bytes.remove_prefix(kMagic.size());
    uint32_t count = 0;
    if (!getU32(bytes, count) || count > kMaxOpenRequestPaths) return std::nullopt;
    std::vector<std::string> paths;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        if (!getU32(bytes, length) || length == 0 || length > kMaxOpenRequestPathBytes || bytes.size() < length)
            return std::nullopt;
        std::string path(bytes.substr(0, length));
        bytes.remove_prefix(length);
        // The length is at least 1 here, so the path has a first byte to look at.
        if (path.front() != '/' || path.find('\0') != std::string::npos) return std::nullopt;
        paths.push_back(std::move(path));
    }
    if (!bytes.empty()) return std::nullopt;
    return paths;
}

// A path that maps to one of the program's host folders keeps that logical form; otherwise only a
// path inside the root is accepted.
std::optional<std::string> logicalPathFromHostPath(std::string_view hostPath) {
    std::optional<std::string> normalized = logicalPathFromOutside(hostPath);
    if (normalized && isInHostFolder(*normalized)) return normalized;
    return logicalPathInsideRoot(hostPath);
}

// Owned through the endpoint; the thread holds a raw pointer, which the destructor's join keeps
// valid.
struct OpenRequestEndpoint::State {
    UniqueFd folder;
    std::string name;
    UniqueFd lock;
    UniqueFd listener;
    UniqueFd wakeRead, wakeWrite;
    // Lets the destructor tell its own socket from one a later instance bound under the same name.
    ino_t socketInode = 0;
    Handler handler;
    std::thread thread;
    std::atomic<bool> stopping{false};

    // Runs on the endpoint thread, one client at a time; a refused peer or malformed request is
    // closed without an answer, which the sender reports as ECONNRESET.
    void serve(int client) {
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
            !isPeerAllowed(peer.uid, ::geteuid()))
            return;
        auto bytes = readRequest(client);
        if (!bytes) return;
        auto paths = decodeOpenRequest(*bytes);
        if (!paths) return;
        // The handler is copied into the task, so the main-queue call does not touch State; the
        // answer byte means queued, not yet handled.
        mainQueue().async([handler = handler, paths = std::move(*paths)]() mutable { handler(std::move(paths)); });
        sendAll(client, std::string(1, '\1'));
    }

    // Blocks without timeout; readable data on the wake pipe ends the loop, as does a poll failure
    // other than EINTR.
    void run() {
        while (!stopping) {
            pollfd fds[2] = {{listener.get(), POLLIN, 0}, {wakeRead.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return;
            }
            if (fds[1].revents) return;
            if (!(fds[0].revents & POLLIN)) continue;
            // The client is non-blocking so every read goes through waitFor's timeout; a slow
            // client holds the loop for up to three seconds per wait.
            UniqueFd client(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
            if (client.valid()) serve(client.get());
        }
    }
};

OpenRequestEndpoint::OpenRequestEndpoint(std::shared_ptr<State> state) : m(std::move(state)) {}

OpenRequestEndpoint::~OpenRequestEndpoint() {
    // Set before the wake byte, so the loop ends either on the pipe or at its next flag check.
    m->stopping = true;
    const char byte = 0;
    [[maybe_unused]] auto ignored = ::write(m->wakeWrite.get(), &byte, 1);
    if (m->thread.joinable()) m->thread.join();
    // Only our own socket is removed, never one a later instance put there.
    struct stat st {};
    if (::fstatat(m->folder.get(), m->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISSOCK(st.st_mode) &&
        st.st_ino == m->socketInode)
        ::unlinkat(m->folder.get(), m->name.c_str(), 0);
    // The lock file goes while still locked (a later instance checks that
    // the file it locked still has the name); the lock goes with m.
    ::unlinkat(m->folder.get(), lockNameFor(m->name).c_str(), 0);
}

Result<std::unique_ptr<OpenRequestEndpoint>> OpenRequestEndpoint::listen(const EndpointAddress& address,
                                                                         Handler handler) {
    // The name must be a single path component inside the endpoint folder.
    if (address.name.empty() || address.name.find('/') != std::string::npos) return Error::posix(EINVAL, address.name);
    auto folder = openEndpointFolder(address.folder, true);
    if (!folder.ok()) return folder.error();
    auto state = std::make_shared<State>();
    state->folder = UniqueFd(*folder);
    state->name = address.name;
    state->handler = std::move(handler);
    state->listener = UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!state->listener.valid()) return Error::posix(errno, "socket");

    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = descriptorPath(state->folder.get(), address.name);
    if (path.size() >= sizeof addr.sun_path) return Error::posix(ENAMETOOLONG, address.name);
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const std::string lockName = lockNameFor(address.name);
    // The lock comes before binding, so only the lock holder ever replaces a leftover socket.
    auto lock = takeInstanceLock(state->folder.get(), lockName);
    if (!lock.ok()) return lock.error();
    state->lock = std::move(*lock);
    // A start that fails after the lock was taken names no holder.
    auto fail = [&](int code, const std::string& what) {
        ::unlinkat(state->folder.get(), lockName.c_str(), 0);
        return Error::posix(code, what);
    };
    // With the lock held, a socket under the name is one an ended instance
    // left: it is replaced. Anything else there is left alone.
    for (int attempt = 0;; ++attempt) {
        // One EADDRINUSE is met by removing a leftover socket and binding again; a second failure
        // is returned.
        if (::bind(state->listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
        if (errno != EADDRINUSE || attempt > 0) return fail(errno, address.name);
        struct stat st {};
        if (::fstatat(state->folder.get(), address.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISSOCK(st.st_mode))
            return fail(EEXIST, address.name);
        ::unlinkat(state->folder.get(), address.name.c_str(), 0);
    }
    struct stat st {};
    // Recorded right after binding, for the destructor's check.
    if (::fstatat(state->folder.get(), address.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        state->socketInode = st.st_ino;
    if (::listen(state->listener.get(), 16) != 0) return fail(errno, address.name);
    int pipeFds[2];
    // The destructor writes one byte to this pipe to wake run's poll.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return fail(errno, "pipe");
    state->wakeRead = UniqueFd(pipeFds[0]);
    state->wakeWrite = UniqueFd(pipeFds[1]);
    state->thread = std::thread([s = state.get()] { s->run(); });
    // Every earlier return drops state before the thread exists; its descriptors close, and
    // failures after the lock also remove the lock file.
    return std::unique_ptr<OpenRequestEndpoint>(new OpenRequestEndpoint(std::move(state)));
}

// Checked before connecting: at most 256 non-empty absolute paths of at most 4096 bytes each.
Result<void> sendOpenRequest(const EndpointAddress& address, const std::vector<std::string>& hostPaths) {
    if (hostPaths.size() > kMaxOpenRequestPaths) return Error::posix(E2BIG, "too many paths");
    for (const auto& path : hostPaths)
        if (path.empty() || path.front() != '/' || path.size() > kMaxOpenRequestPathBytes)
            return Error::posix(EINVAL, path);
    auto folder = openEndpointFolder(address.folder, false);
    // A missing folder means nothing has listened there, reported as ECONNREFUSED, which
    // listenOrHandOver retries.
    if (!folder.ok()) return Error::posix(folder.error().code == ENOENT ? ECONNREFUSED : int(folder.error().code),
                                          folder.error().message);
    UniqueFd folderFd(*folder);
    auto sock = connectTo(folderFd.get(), address.name);
    if (!sock.ok()) return sock.error();
    if (!sendAll(sock->get(), encodeOpenRequest(hostPaths))) return Error::posix(EIO, address.name);
    if (!waitFor(sock->get(), POLLIN, kIoTimeoutMs)) return Error::posix(ETIMEDOUT, address.name);
    char answer = 0;
    // Only an answer byte of 1 counts as taken; a closed connection or any other byte is
    // ECONNRESET.
    if (::recv(sock->get(), &answer, 1, 0) != 1 || answer != 1) return Error::posix(ECONNRESET, address.name);
    return {};
}

// Reads the lock file without taking the lock, at most 63 bytes.
std::optional<ProcessIdentity> instanceHolder(const EndpointAddress& address) {
    auto folder = openEndpointFolder(address.folder, false);
    if (!folder.ok()) return std::nullopt;
    UniqueFd folderFd(*folder);
    const std::string lockName = lockNameFor(address.name);
    UniqueFd fd(::openat(folderFd.get(), lockName.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return std::nullopt;
    char text[64];
    const ssize_t n = ::pread(fd.get(), text, sizeof text - 1, 0);
    if (n <= 0) return std::nullopt;
    std::string_view rest(text, size_t(n));
    ProcessIdentity holder;
    auto parsed = std::from_chars(rest.data(), rest.data() + rest.size(), holder.pid);
    // The pid must be followed by a space: "4242 123456\n" gives pid 4242 and start time 123456,
    // from_chars stopping at the newline.
    if (parsed.ec != std::errc() || parsed.ptr == rest.data() + rest.size() || *parsed.ptr != ' ') return std::nullopt;
    rest.remove_prefix(size_t(parsed.ptr - rest.data()) + 1);
    parsed = std::from_chars(rest.data(), rest.data() + rest.size(), holder.startTime);
    if (parsed.ec != std::errc() || holder.pid <= 0) return std::nullopt;
    // A holder that crashed let the lock go and left its name behind.
    if (!isProcessRunning(holder)) return std::nullopt;
    return holder;
}

// Listens; on EADDRINUSE sends the paths; on ECONNREFUSED sleeps 20 ms and repeats until the
// deadline or keepTrying says stop. A handover answers an empty pointer.
Result<std::unique_ptr<OpenRequestEndpoint>> listenOrHandOver(const EndpointAddress& address,
                                                              OpenRequestEndpoint::Handler handler,
                                                              const std::vector<std::string>& hostPaths,
                                                              double waitSeconds,
                                                              const std::function<bool()>& keepTrying) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(waitSeconds);
    for (;;) {
        auto listening = OpenRequestEndpoint::listen(address, handler);
        // Success, or any listen error other than EADDRINUSE, is returned as it stands.
        if (listening.ok() || listening.error().code != EADDRINUSE) return listening;
        auto sent = sendOpenRequest(address, hostPaths);
        if (sent.ok()) return std::unique_ptr<OpenRequestEndpoint>();
        // Refused: the holder does not listen yet, or no longer. Anything
        // else is an instance that took the request and did not answer.
        if (sent.error().code != ECONNREFUSED)
            return Error::posix(EADDRINUSE, address.name + ": the running instance did not answer: " + sent.error().message);
        if (std::chrono::steady_clock::now() >= deadline || (keepTrying && !keepTrying()))
            return Error::posix(EADDRINUSE, address.name + ": the running instance does not take requests");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace platform
