#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"
#include "platform/FileManager.h"

namespace platform {

// The domain of the error of a change given up because another process held
// the list too long; its code is kFileChangeLockHeldTooLong.
inline constexpr std::string_view kFileChangeLockErrorDomain = "com.quorvel.brisqo.listlock";
inline constexpr int64_t kFileChangeLockHeldTooLong = 1;

// The process that holds the lock of a list: its pid and its program's name.
struct FileChangeLockHolder {
    pid_t pid = 0;
    std::string program;
    // "brisqo-remove (pid 1234)".
    std::string describe() const;
};

// What a waiting change tells, once it has waited a moment (Waiting), and
// when the wait ends, with the lock (Got) or without it (GaveUp). A move of
// an item across devices waits for another move of it (its claim) the same
// way.
struct FileChangeLockWait {
    enum class Phase { Waiting, Got, GaveUp };
    // What the holder does with `path`: changes the list, or moves the item.
    enum class Holding { List, Move };
    Phase phase = Phase::Waiting;
    std::string path;  // the list, or the item moved (logical)
    std::optional<FileChangeLockHolder> holder;  // nothing when it cannot be told
    Holding holding = Holding::List;
    // "waiting for brisqo-remove (pid 1234), which is changing /Users/...".
    std::string message() const;
};

// An exclusive lock, across processes, around one change of a shared file
// that is read, changed and written back whole (a list that several runs
// edit: the Dock's tiles, the login items, launchd's jobs). Two changes made
// at once then follow one another, the second reading what the first wrote,
// and neither undoes the other.
//
// The lock is flock(2) on the file now at the path (a link is followed inside
// the root, as the readers follow it). A writer replaces the file by renaming
// a new one over it (writeFileAtomically) while it holds the lock of the old
// one, and lets go only once the new file has the name; so a waiter that gets
// the lock checks that its file still has the name, and otherwise locks the
// new one. Every writer of such a file takes this lock around its whole
// read-change-write. No file is created beside the list.
//
// The wait is bounded. A holder that is stopped (Ctrl-Z in a terminal) or
// hangs keeps the lock for as long as it likes; no working run holds it for
// more than a moment. After a moment of waiting the holder is named on the
// standard error through the system log, and to the wait observer; past
// kWaitBound the change gives up with an error (kFileChangeLockErrorDomain)
// that names the list and the holder, and the list stays as it was, for a
// later run or a retry.
class FileChangeLock {
public:
    // Far beyond any working holder: a change holds the lock for a read, an
    // edit and a write of a small list (the Dock's also for its `defaults
    // import`), milliseconds even on a loaded machine, and a change waits
    // behind the few other runs changing that list at once.
    static constexpr std::chrono::seconds kWaitBound{60};
    // How long a waiter keeps quiet before it names the holder.
    static constexpr std::chrono::seconds kTellAfter{2};

    // Waits (bounded, above) for the lock of the file at the logical `path`.
    // A missing file is first made with `contentsWhenMissing` (a made one is
    // never replaced: only one of several makers writes it); without
    // contents a missing file is not locked, and isHeld() answers NO.
    // `waitBound` shortens the bound for this change alone (a change that
    // can as well be made later).
    static Result<FileChangeLock> lock(std::string_view path,
                                       std::optional<std::string_view> contentsWhenMissing = std::nullopt,
                                       std::optional<std::chrono::milliseconds> waitBound = std::nullopt);
    FileChangeLock() = default;
    FileChangeLock(FileChangeLock&&) noexcept = default;
    FileChangeLock& operator=(FileChangeLock&&) noexcept = default;
    FileChangeLock(const FileChangeLock&) = delete;
    FileChangeLock& operator=(const FileChangeLock&) = delete;
    ~FileChangeLock() = default;  // the descriptor's close lets go

    bool isHeld() const { return m_fd.valid(); }
    // Lets go now.
    void unlock() { m_fd.reset(); }

    // The process holding the lock of the open file `fd` now, from
    // /proc/locks, counted only while that process still has the file open;
    // nothing when no other process holds it or the holder cannot be told.
    static std::optional<FileChangeLockHolder> holderOf(int fd);
    // The same for the file at the logical path.
    static std::optional<FileChangeLockHolder> holderOfFile(std::string_view path);

    // Who hears of waits (the program's removal view), from the waiting
    // thread; nothing (the default) for none. The system log hears anyway.
    static void setWaitObserver(std::function<void(const FileChangeLockWait&)> observer);

    // Tests: the bound (and the moment before the holder is named, at most
    // the bound) instead of kWaitBound; nothing restores it.
    static void setWaitBoundForTesting(std::optional<std::chrono::milliseconds> bound);

    // One waiter's wait for the flock(2) of files another process holds,
    // across the files it locks in turn (a list replaced meanwhile, a claim
    // made again): after kTellAfter of waiting it names the holder (system
    // log, wait observer), and past the bound it gives up with an error
    // (kFileChangeLockErrorDomain) naming the path and the holder.
    class Waiter {
    public:
        // What counts towards the bound: all the waiting (a list, which a
        // working holder keeps for milliseconds), or only the time the
        // holder is seen stopped (a move, whose holder copies for as long as
        // the item takes; stopped, it copies nothing). Time the holder runs
        // between its stops does not count, and what it was stopped adds up.
        enum class Counting { AllWaiting, WhileHolderStopped };
        Waiter(FileChangeLockWait::Holding holding, std::string path, Counting counting,
               std::optional<std::chrono::milliseconds> ownBound = std::nullopt);
        // Takes the exclusive lock of the open file, waiting as above.
        Result<void> lockExclusive(int fd);

    private:
        std::chrono::milliseconds bound() const;
        FileChangeLockWait::Holding m_holding;
        std::string m_path;
        Counting m_counting;
        std::optional<std::chrono::milliseconds> m_ownBound;
        std::optional<std::chrono::steady_clock::time_point> m_start;
        std::chrono::steady_clock::time_point m_lastLook;
        std::chrono::steady_clock::duration m_counted{};
        bool m_told = false;
        std::optional<FileChangeLockHolder> m_holder;
    };

private:
    explicit FileChangeLock(UniqueFd fd) : m_fd(std::move(fd)) {}
    UniqueFd m_fd;
};

}  // namespace platform
