/*
 * Answers questions about processes from a folder laid out like /proc, where a process is named by
 * its pid together with the start time in field 22 of its stat line. processTable lists every
 * numeric entry through readStartTime. The queries given a ProcessIdentity compare its start time,
 * so a pid taken over by a later process gives nothing. signalProcess sends through a pidfd when
 * the kernel offers one and otherwise checks and then calls kill. The folder is /proc unless a
 * test sets another under a mutex.
 */
#include "platform/ProcessTable.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>

namespace platform {

namespace {

std::mutex g_folderMutex;
std::string g_folder;  // empty: /proc

// The whole of a small /proc file; errno tells why when nothing comes back.
std::optional<std::string> readSmallFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buf[1024];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            // close may change errno, so the read's errno is saved and restored: readStartTime
            // tells a vanished process apart by it.
            int err = errno;
            ::close(fd);
            errno = err;
            return std::nullopt;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Input beyond 64 KiB is cut off and returned, not refused.
        if (text.size() > 64 * 1024) break;  // a stat line is far shorter
    }
    ::close(fd);
    return text;
}

bool parsePid(std::string_view name, pid_t& pid) {
    if (name.empty()) return false;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // The whole name must be a positive number, so ".", "self", "12a" and "0" are skipped.
    return ec == std::errc() && end == name.data() + name.size() && pid > 0;
}

// Field 22 of a stat line. The command name (field 2) sits in parentheses and
// may itself hold spaces and parentheses, so the fields are counted from the
// last ')'.
std::optional<uint64_t> startTimeFromStatLine(std::string_view line) {
    // The last ')' is used because the name may hold one: in "7 (a) b) S 1" the rest starts at " S
    // 1".
    size_t close = line.rfind(')');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = line.substr(close + 1);
    // Counting starts at the command name, so the first token after it, the state, is field 3 and
    // the twentieth token is field 22.
    int field = 2;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        if (i >= rest.size()) break;
        size_t j = rest.find(' ', i);
        if (j == std::string_view::npos) j = rest.size();
        if (++field == 22) {
            std::string_view token = rest.substr(i, j - i);
            while (!token.empty() && (token.back() == '\n')) token.remove_suffix(1);
            uint64_t value = 0;
            auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
            // A token with anything after its digits is refused rather than cut short.
            if (ec != std::errc() || end != token.data() + token.size()) return std::nullopt;
            return value;
        }
        i = j;
    }
    return std::nullopt;
}

enum class StatRead { Ok, Gone, Failed };

StatRead readStartTime(const std::string& folder, pid_t pid, uint64_t& startTime) {
    auto text = readSmallFile(folder + "/" + std::to_string(pid) + "/stat");
    // ENOENT or ESRCH is taken as the process having ended after it was listed; any other error is
    // a failure.
    if (!text) return errno == ENOENT || errno == ESRCH ? StatRead::Gone : StatRead::Failed;
    auto value = startTimeFromStatLine(*text);
    if (!value) return StatRead::Failed;
    startTime = *value;
    return StatRead::Ok;
}

// The numbers of one "Name:\t..." line of a status file.
std::optional<std::vector<uint64_t>> statusNumbers(std::string_view status, std::string_view name) {
    for (size_t start = 0; start < status.size();) {
        size_t end = status.find('\n', start);
        if (end == std::string_view::npos) end = status.size();
        std::string_view line = status.substr(start, end - start);
        start = end + 1;
        // Only a line whose name is followed straight by ':' matches, so "Uid" never takes a
        // "Uidx:" line; the first match decides.
        if (line.size() <= name.size() || line.compare(0, name.size(), name) != 0 || line[name.size()] != ':') continue;
        std::vector<uint64_t> numbers;
        size_t i = name.size() + 1;
        while (i < line.size()) {
            while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
            if (i >= line.size()) break;
            uint64_t value = 0;
            auto [next, ec] = std::from_chars(line.data() + i, line.data() + line.size(), value);
            if (ec != std::errc()) return std::nullopt;
            numbers.push_back(value);
            // Continues right after the number; a character that is neither blank nor digit makes
            // the next from_chars fail and the answer nothing. For "Uid:" followed by
            // tab-separated 1000 and 1001 the numbers are 1000 and 1001.
            i = size_t(next - line.data());
        }
        if (numbers.empty()) return std::nullopt;
        return numbers;
    }
    return std::nullopt;
}

#if defined(SYS_pidfd_open) && defined(SYS_pidfd_send_signal)
// Whether the pidfd system calls are known at build time; a kernel without them still answers
// ENOSYS, which signalProcess handles.
constexpr bool kHavePidfd = true;
#else
constexpr bool kHavePidfd = false;
#endif

}  // namespace

std::string procFolder() {
    std::lock_guard lock(g_folderMutex);
    return g_folder.empty() ? std::string("/proc") : g_folder;
}

void setProcFolderForTesting(std::string folder) {
    std::lock_guard lock(g_folderMutex);
    g_folder = std::move(folder);
}

std::optional<std::vector<ProcessIdentity>> processTable() {
    const std::string folder = procFolder();
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return std::nullopt;
    std::vector<ProcessIdentity> table;
    for (;;) {
        // readdir answers null both at the end and on error; errno, cleared first, tells the two
        // apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) return std::nullopt;
            break;
        }
        pid_t pid = 0;
        if (!parsePid(entry->d_name, pid)) continue;
        uint64_t startTime = 0;
        switch (readStartTime(folder, pid, startTime)) {
            case StatRead::Ok:
                table.push_back({pid, startTime});
                break;
            case StatRead::Gone:  // ended meanwhile: no longer in the table
                break;
            // Any other read failure makes the whole table nothing rather than a partial one.
            case StatRead::Failed:
                return std::nullopt;
        }
    }
    return table;
}

std::optional<uint64_t> processStartTime(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    uint64_t startTime = 0;
    if (readStartTime(procFolder(), pid, startTime) != StatRead::Ok) return std::nullopt;
    return startTime;
}

std::optional<uid_t> processOwner(const ProcessIdentity& process) {
    if (process.pid <= 0) return std::nullopt;
    struct stat info {};
    if (::stat((procFolder() + "/" + std::to_string(process.pid)).c_str(), &info) != 0) return std::nullopt;
    // Read after the owner: a pid reused meanwhile shows another start time.
    if (!isProcessRunning(process)) return std::nullopt;
    return info.st_uid;
}

std::optional<ProcessUsers> processUsers(const ProcessIdentity& process) {
    if (process.pid <= 0) return std::nullopt;
    auto status = readSmallFile(procFolder() + "/" + std::to_string(process.pid) + "/status");
    if (!status) return std::nullopt;
    // Read before the check: a pid reused meanwhile shows another start time.
    if (!isProcessRunning(process)) return std::nullopt;
    auto uids = statusNumbers(*status, "Uid");
    // The Uid line lists real, effective, saved and filesystem users; only the first two are used.
    if (!uids || uids->size() < 2) return std::nullopt;
    return ProcessUsers{static_cast<uid_t>((*uids)[0]), static_cast<uid_t>((*uids)[1])};
}

std::optional<pid_t> processTracer(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    auto status = readSmallFile(procFolder() + "/" + std::to_string(pid) + "/status");
    if (!status) return std::nullopt;
    auto tracer = statusNumbers(*status, "TracerPid");
    // TracerPid must hold exactly one number. No start time is compared here, so the answer is
    // about whoever holds the pid now.
    if (!tracer || tracer->size() != 1) return std::nullopt;
    return static_cast<pid_t>(tracer->front());
}

// Each prefix of the path is checked with lstat, so a symlink anywhere is neither folder nor file
// and fails: "/usr/bin/env" checks "/", "/usr", "/usr/bin" and "/usr/bin/env".
bool onlyRootCanChangeProgram(const std::string& path) {
    auto writableByOthers = [](const struct stat& info) { return (info.st_mode & (S_IWGRP | S_IWOTH)) != 0; };
    if (path.empty() || path[0] != '/') return false;
    struct stat info {};
    if (::lstat("/", &info) != 0 || info.st_uid != 0) return false;
    bool folderOpenToOthers = writableByOthers(info);
    bool folderSticky = (info.st_mode & S_ISVTX) != 0;
    size_t from = 1;
    while (from <= path.size()) {
        const size_t slash = path.find('/', from);
        const std::string step = path.substr(0, slash);
        if (::lstat(step.c_str(), &info) != 0 || info.st_uid != 0) return false;
        // The flags tested here belong to the folder holding step: if others may write it without
        // the sticky bit, they could replace step by renaming.
        if (folderOpenToOthers && !folderSticky) return false;
        // A trailing slash, or "/" alone, ends on a folder, which is not a regular file, so the
        // answer is false.
        if (slash == std::string::npos) return S_ISREG(info.st_mode) && !writableByOthers(info);
        if (!S_ISDIR(info.st_mode)) return false;
        folderOpenToOthers = writableByOthers(info);
        folderSticky = (info.st_mode & S_ISVTX) != 0;
        from = slash + 1;
    }
    return false;
}

void keepOtherProcessesOut() { ::prctl(PR_SET_DUMPABLE, 0); }

ProcessIdentity currentProcess() {
    const pid_t pid = ::getpid();
    // The start time is 0 when the stat line cannot be read.
    return {pid, processStartTime(pid).value_or(0)};
}

bool isProcessRunning(const ProcessIdentity& process) {
    auto startTime = processStartTime(process.pid);
    // False both when the pid is gone and when it now belongs to a process with another start
    // time.
    return startTime && *startTime == process.startTime;
}

std::optional<bool> isProcessStopped(const ProcessIdentity& process) {
    if (process.pid <= 0) return std::nullopt;
    auto text = readSmallFile(procFolder() + "/" + std::to_string(process.pid) + "/stat");
    if (!text) return std::nullopt;
    // The state is the field right after the command name's last ')'; the
    // start time in the same line tells the process from a later one.
    const size_t close = text->rfind(')');
    auto startTime = startTimeFromStatLine(*text);
    // The stat line reads "...) S ...", a space then the state, hence close + 2; a different start
    // time means the pid was reused.
    if (close == std::string::npos || close + 2 >= text->size() || !startTime || *startTime != process.startTime)
        return std::nullopt;
    const char state = (*text)[close + 2];
    // 'T' is stopped by a signal, 't' stopped under a tracer.
    return state == 'T' || state == 't';
}

bool signalProcess(const ProcessIdentity& process, int signal) {
    if (process.pid <= 0) return false;
    if constexpr (kHavePidfd) {
        // A pidfd holds on to the process it was opened for: once the start
        // time matches, the signal cannot reach a later holder of the pid.
        int fd = static_cast<int>(::syscall(SYS_pidfd_open, process.pid, 0));
        if (fd >= 0) {
            bool delivered = false;
            // Checked after opening, so a pid reused before pidfd_open fails the check instead of
            // being signalled.
            if (isProcessRunning(process))
                delivered = ::syscall(SYS_pidfd_send_signal, fd, signal, nullptr, 0) == 0;
            ::close(fd);
            return delivered;
        }
        // Only a kernel lacking pidfd_open (ENOSYS) falls back to kill; any other failure, such as
        // a process already gone, answers false.
        if (errno != ENOSYS) return false;
    }
    // Older kernels: the check and the signal are as close as they can be.
    return isProcessRunning(process) && ::kill(process.pid, signal) == 0;
}

}  // namespace platform
