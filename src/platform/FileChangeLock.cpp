/*
 * Takes an exclusive flock on a shared file across processes, retrying until the locked file is
 * still the one at its path, and bounds the wait. A Waiter keeps one clock across every file a
 * change locks in turn. It polls a non-blocking flock with growing pauses, counts either all the
 * waiting or only the time the holder is seen stopped, names the holder after a moment and gives
 * up past the bound. Holders are found by matching /proc/locks against the file's inode and
 * confirming through the process's open descriptors.
 */
#include "platform/FileChangeLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "platform/ProcessTable.h"
#include "platform/SystemLog.h"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Guards the wait observer and the test bound below.
std::mutex g_mutex;
std::function<void(const FileChangeLockWait&)> g_observer;
std::optional<std::chrono::milliseconds> g_boundForTesting;

// Logs first, then copies the observer under the mutex and calls it outside, so an observer may
// call setWaitObserver without deadlocking.
void tell(const FileChangeLockWait& wait) {
    systemLog(wait.message());
    std::function<void(const FileChangeLockWait&)> observer;
    {
        std::lock_guard lock(g_mutex);
        observer = g_observer;
    }
    if (observer) observer(wait);
}

// Whole seconds, truncated: 60000 ms gives "60 seconds", 1500 ms gives "a second", and 999 ms
// gives "a moment".
std::string waitedFor(std::chrono::milliseconds time) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
    return seconds > 1 ? std::to_string(seconds) + " seconds" : seconds == 1 ? std::string("a second") : std::string("a moment");
}

bool sameFile(int a, int b) {
    struct stat sa {}, sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Makes the missing file with its first contents, unless another maker was
// first: the makers take turns on the folder's own lock.
Result<void> makeMissing(std::string_view path, std::string_view contents, FileChangeLock::Waiter& wait) {
    auto parent = openParentFolder(path);
    if (!parent) return parent.error();
    // The folder is reopened as its own descriptor so the flock sits on the folder itself. The
    // lock is held until `folder` closes on return, after the write.
    UniqueFd folder(::openat(parent->folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return Error::posix(errno, std::string(path));
    if (auto locked = wait.lockExclusive(folder.get()); !locked) return locked.error();
    struct stat st {};
    // Another maker wrote the file while this one waited, so nothing is written; the caller's next
    // round opens and locks that file.
    if (::fstatat(folder.get(), parent->name.c_str(), &st, 0) == 0) return {};
    return writeFileAtomically(path, contents);
}

std::string programOf(pid_t pid) {
    const std::string base = "/proc/" + std::to_string(pid);
    char target[4096];
    // readlink does not terminate the text, so only the `n` bytes it reports are used.
    ssize_t n = ::readlink((base + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0) {
        std::string exe(target, static_cast<size_t>(n));
        constexpr std::string_view kDeleted = " (deleted)";
        // The link of a process whose program file was replaced or removed ends in " (deleted)",
        // which is cut off.
        if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
        // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole text is kept.
        return exe.substr(exe.rfind('/') + 1);
    }
    // Falls back to the kernel's short command name when the executable link cannot be read.
    std::ifstream comm(base + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// The process has the file (by its identity) open.
bool hasOpen(pid_t pid, const struct stat& file) {
    // stat() follows each fd link to the open file, so device and inode can be compared with
    // `file`.
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = ::opendir(folder.c_str());
    // An unreadable fd folder counts as not having the file open, so holderOf passes over that
    // process.
    if (!fds) return false;
    bool found = false;
    while (dirent* e = ::readdir(fds)) {
        if (e->d_name[0] == '.') continue;
        struct stat st {};
        if (::stat((folder + "/" + e->d_name).c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(fds);
    return found;
}

}  // namespace

// An empty program name gives "a process (pid 42)".
std::string FileChangeLockHolder::describe() const {
    return (program.empty() ? std::string("a process") : program) + " (pid " + std::to_string(pid) + ")";
}

std::string FileChangeLockWait::message() const {
    const std::string who = holder ? holder->describe() : std::string("another process");
    if (holding == Holding::Move) {
        switch (phase) {
            case Phase::Waiting: return "waiting for " + who + ", which is moving " + path;
            case Phase::Got: return "went on with " + path + " after waiting for " + who;
            case Phase::GaveUp:
                return "gave up waiting for " + who + ", which is moving " + path +
                       " and stays stopped; this run placed nothing and left the item to it";
        }
        return {};
    }
    switch (phase) {
        case Phase::Waiting: return "waiting for " + who + ", which is changing " + path;
        case Phase::Got: return "got " + path + " after waiting for " + who;
        case Phase::GaveUp: return "gave up waiting for " + who + ", which holds " + path + "; it was left as it is";
    }
    return {};
}

FileChangeLock::Waiter::Waiter(FileChangeLockWait::Holding holding, std::string path, Counting counting,
                               std::optional<std::chrono::milliseconds> ownBound)
    : m_holding(holding), m_path(std::move(path)), m_counting(counting), m_ownBound(ownBound) {}

// The shorter of this waiter's own bound and the global one (the test override, else kWaitBound).
// An own bound of 10 s against 60 s gives 10000 ms.
std::chrono::milliseconds FileChangeLock::Waiter::bound() const {
    std::lock_guard lock(g_mutex);
    const auto bound = g_boundForTesting.value_or(std::chrono::duration_cast<std::chrono::milliseconds>(kWaitBound));
    return m_ownBound ? std::min(*m_ownBound, bound) : bound;
}

Result<void> FileChangeLock::Waiter::lockExclusive(int fd) {
    // The pause starts at 5 ms. The start time, counted time, holder and told flag persist across
    // calls, so every file locked in turn shares one budget.
    std::chrono::milliseconds pause{5};
    for (;;) {
        // Got is told only after Waiting was, so a quickly taken lock logs nothing.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (m_told) tell({FileChangeLockWait::Phase::Got, m_path, m_holder, m_holding});
            return {};
        }
        // EINTR falls through to the pause and a retry like a held lock does. Any other flock
        // failure ends the wait at once.
        if (errno != EWOULDBLOCK && errno != EINTR) return Error::posix(errno, m_path);
        const auto limit = bound();
        const auto tellAfter = std::min(limit, std::chrono::duration_cast<std::chrono::milliseconds>(kTellAfter));
        const auto now = SteadyClock::now();
        // The clock starts at the first failed try, not at construction.
        if (!m_start) m_start = m_lastLook = now;
        const auto waited = now - *m_start;
        if (m_counting == Counting::AllWaiting) {
            m_counted = waited;
        } else {
            // The time since the last look counts when the holder is stopped
            // now: a holder that goes on copies, and is waited for.
            auto holder = holderOf(fd);
            if (holder) m_holder = holder;
            const auto startTime = holder ? processStartTime(holder->pid) : std::nullopt;
            // Only time since the last look counts, and only when the holder is found and seen
            // stopped now. Time with no identifiable holder does not count.
            if (startTime && isProcessStopped({holder->pid, *startTime}).value_or(false)) m_counted += now - m_lastLook;
        }
        m_lastLook = now;
        // tellAfter is capped at the bound. With a 500 ms test bound under AllWaiting, Waiting and
        // GaveUp are both told on the same pass.
        if (!m_told && waited >= tellAfter) {
            if (auto holder = holderOf(fd)) m_holder = holder;
            m_told = true;
            tell({FileChangeLockWait::Phase::Waiting, m_path, m_holder, m_holding});
        }
        // The holder is looked up again, so the error and the message name whoever holds the lock
        // at the end.
        if (m_counted >= limit) {
            if (auto holder = holderOf(fd)) m_holder = holder;
            tell({FileChangeLockWait::Phase::GaveUp, m_path, m_holder, m_holding});
            const std::string who = m_holder ? m_holder->describe() : std::string("another process");
            return Error{std::string(kFileChangeLockErrorDomain), kFileChangeLockHeldTooLong,
                         m_holding == FileChangeLockWait::Holding::Move
                             ? m_path + " is being moved by " + who + ", which was stopped for " + waitedFor(limit) +
                                   " while this run waited; this run placed nothing and left the item to that move"
                             : m_path + " is held by " + who + " and was left as it is, after " + waitedFor(limit) +
                                   " of waiting",
                         nullptr};
        }
        // The sleep never goes past the remaining budget. That budget is positive here, because
        // the give-up check just passed.
        std::this_thread::sleep_for(std::min<SteadyClock::duration>(pause, limit - m_counted));
        // Pauses run 5, 10, 20, 40 and 80 ms, then stay at 100 ms.
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
}

// Scans /proc/locks for a FLOCK line held by another pid on this inode. It answers the first such
// process that still has the same device and inode open.
std::optional<FileChangeLockHolder> FileChangeLock::holderOf(int fd) {
    struct stat file {};
    if (::fstat(fd, &file) != 0) return std::nullopt;
    std::ifstream locks("/proc/locks");
    std::string line;
    const pid_t self = ::getpid();
    while (std::getline(locks, line)) {
        // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10954319 0 EOF"; a waiter's
        // line has "->" after the number. The device is left aside (some
        // file systems show another one than stat), the holder's own open
        // file confirms the inode.
        std::istringstream fields(line);
        std::string number, kind, mode, access, device;
        long pid = 0;
        // A waiter's line has "->" as its second field and fails this check, as do lines of other
        // lock kinds.
        if (!(fields >> number >> kind) || kind != "FLOCK") continue;
        // The caller's own pid is skipped, so its own locks on other descriptors are never named.
        if (!(fields >> mode >> access >> pid >> device) || pid <= 0 || pid == self) continue;
        const auto colon = device.rfind(':');
        // Only the inode after the last colon is compared: a device field "fe:00:42" matches inode
        // 42.
        if (colon == std::string::npos || device.substr(colon + 1) != std::to_string(file.st_ino)) continue;
        // An inode number can repeat on another device, so the process's open file must match
        // device and inode too.
        if (!hasOpen(static_cast<pid_t>(pid), file)) continue;
        return FileChangeLockHolder{static_cast<pid_t>(pid), programOf(static_cast<pid_t>(pid))};
    }
    return std::nullopt;
}

std::optional<FileChangeLockHolder> FileChangeLock::holderOfFile(std::string_view path) {
    auto opened = openItem(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, true);
    // A path that cannot be opened, missing or not, has no holder to report.
    if (!opened) return std::nullopt;
    return holderOf(opened->get());
}

void FileChangeLock::setWaitObserver(std::function<void(const FileChangeLockWait&)> observer) {
    std::lock_guard lock(g_mutex);
    g_observer = std::move(observer);
}

void FileChangeLock::setWaitBoundForTesting(std::optional<std::chrono::milliseconds> bound) {
    std::lock_guard lock(g_mutex);
    g_boundForTesting = bound;
}

Result<FileChangeLock> FileChangeLock::lock(std::string_view path, std::optional<std::string_view> contentsWhenMissing,
                                            std::optional<std::chrono::milliseconds> waitBound) {
    constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    // One AllWaiting waiter spans every round. Making a missing file and locking replaced files
    // therefore draw on the same bound.
    Waiter wait(FileChangeLockWait::Holding::List, std::string(path), Waiter::Counting::AllWaiting, waitBound);
    // Each round ends with the file locked or replaced meanwhile; a replaced
    // one costs a round only while others change it, so the bound is never
    // reached in use.
    for (int round = 0; round < 10000; ++round) {
        auto opened = openItem(path, kFlags, true);
        if (!opened) {
            // Only a missing file is handled here; every other open failure is returned as it is.
            if (opened.error().code != ENOENT) return opened.error();
            // Without contents, a missing file gives an unheld lock whose isHeld() is false, and
            // the caller has nothing to lock.
            if (!contentsWhenMissing) return FileChangeLock();
            if (auto made = makeMissing(path, *contentsWhenMissing, wait); !made) return made.error();
            // The next round opens and locks the made file, or the one another maker wrote first.
            continue;
        }
        UniqueFd fd = std::move(*opened);
        if (auto locked = wait.lockExclusive(fd.get()); !locked) return locked.error();
        // Still the file at the path: nothing replaced it while we waited.
        auto now = openItem(path, kFlags, true);
        // Same device and inode as the file at the path now: the lock is kept, and closing `fd`
        // releases it.
        if (now && sameFile(fd.get(), now->get())) return FileChangeLock(std::move(fd));
        // If the path now names another file, or none, the old fd closes at the end of this round,
        // releasing its lock, and the next round tries the new file or makes a missing one.
        if (!now && now.error().code != ENOENT) return now.error();
    }
    // Every one of the 10000 rounds found the file replaced, so nothing was locked and EAGAIN is
    // returned.
    return Error{kPosixErrorDomain, EAGAIN, std::string(path) + ": the file kept being replaced; it was not changed", nullptr};
}

}  // namespace platform
