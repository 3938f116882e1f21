#include "support/OwnedProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ProcessTable.h"
#include "support/StartedProgram.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kVariable = "BRISQO_OWNING_TEST";

// This process's pid with its start time: a later process given the same
// pid is not taken for it.
std::string& ownerEntry() {
    static std::string entry;
    return entry;
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isEnded(pid_t pid) {
    // "<pid> (<name>) <state> ...": the name may hold blanks and parentheses.
    const std::string stat = readWhole("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size()) return true;
    const char state = stat[close + 2];
    return state == 'Z' || state == 'X';
}

// The parent of a process, from its stat line; 0 when it cannot be read.
pid_t parentOf(pid_t pid) {
    const std::string stat = readWhole("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 4 >= stat.size()) return 0;
    return pid_t(std::atoi(stat.c_str() + close + 4));
}

bool descendsFrom(pid_t pid, pid_t ancestor) {
    for (int depth = 0; pid > 1 && depth < 64; ++depth) {
        pid = parentOf(pid);
        if (pid == ancestor) return true;
    }
    return false;
}

// Whether this user may read the process's environment: not that of a
// program of his that keeps other processes out (not dumpable), which only
// root can read.
bool environmentReadable(pid_t pid) {
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/environ").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno != EACCES && errno != EPERM;
    ::close(fd);
    return true;
}

bool isMarked(pid_t pid, const std::string& entry) {
    if (entry.empty()) return false;
    // Such a program is the test's when it runs under the test process.
    if (!environmentReadable(pid)) return entry == ownerEntry() && descendsFrom(pid, ::getpid());
    const std::string environment = readWhole("/proc/" + std::to_string(pid) + "/environ");
    const std::string wanted = entry + '\0';
    for (size_t start = 0; start < environment.size();) {
        const size_t end = environment.find('\0', start);
        const size_t length = (end == std::string::npos ? environment.size() : end) - start;
        if (length + 1 == wanted.size() && environment.compare(start, length, wanted, 0, length) == 0) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

bool isUnder(const std::string& path, const std::vector<std::string>& folders) {
    if (folders.empty()) return true;
    for (const auto& folder : folders) {
        std::error_code ec;
        const fs::path base = fs::weakly_canonical(folder, ec);
        const std::string prefix = (ec ? fs::path(folder) : base).string() + "/";
        if (path.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

std::vector<OwnedProcess> marked(const std::string& entry, const std::vector<std::string>& folders) {
    std::vector<OwnedProcess> found;
    const pid_t self = ::getpid();
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        const std::string name = process.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (pid == self || !isMarked(pid, entry) || isEnded(pid)) continue;
        const std::string executable = programOfProcess(pid);
        if (executable.empty() || !isUnder(executable, folders)) continue;
        found.push_back({pid, executable});
    }
    return found;
}

void endMarked(const std::string& entry, const std::vector<std::string>& folders, double graceSeconds) {
    for (const auto& process : marked(entry, folders)) ::kill(process.pid, SIGTERM);
    if (!waitForCondition([&] { return marked(entry, folders).empty(); }, graceSeconds))
        for (const auto& process : marked(entry, folders)) ::kill(process.pid, SIGKILL);
    waitForCondition([&] { return marked(entry, folders).empty(); }, graceSeconds);
}

}  // namespace

void markStartedProcesses() {
    const platform::ProcessIdentity self = platform::currentProcess();
    const std::string value = std::to_string(self.pid) + "-" + std::to_string(self.startTime);
    ::setenv(kVariable, value.c_str(), 1);
    ownerEntry() = std::string(kVariable) + "=" + value;
}

std::vector<OwnedProcess> ownedProcessesRunningFrom(const std::vector<std::string>& folders) {
    return marked(ownerEntry(), folders);
}

void endOwnedProcesses(const std::vector<std::string>& folders, double graceSeconds) {
    endMarked(ownerEntry(), folders, graceSeconds);
}

std::pair<std::string, std::string> newProgramMark() {
    static std::atomic<uint64_t> counter{0};
    const platform::ProcessIdentity self = platform::currentProcess();
    return {"BRISQO_OWNING_PROGRAM",
            std::to_string(self.pid) + "-" + std::to_string(self.startTime) + "-" + std::to_string(++counter)};
}

void endProcessesMarkedWith(const std::pair<std::string, std::string>& mark, double graceSeconds) {
    endMarked(mark.first + "=" + mark.second, {}, graceSeconds);
}

void endStartedProcessesWhenThisProcessEnds() {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const pid_t first = ::fork();
    if (first < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    if (first == 0) {
        // Forked twice: the watcher is nobody's child here, so what ends this
        // process's tree (a test runner's time-out) does not end it too.
        if (::fork() != 0) ::_exit(0);
        ::setsid();
        // It holds nothing of this process's but the pipe's read end: a
        // runner reading our output sees its end when we end.
        if (fds[0] != 3) ::dup2(fds[0], 3);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
        ::close_range(4, ~0U, 0);
        for (char byte;;) {
            const ssize_t n = ::read(3, &byte, 1);
            if (n == 0 || (n < 0 && errno != EINTR)) break;
        }
        endMarked(ownerEntry(), {}, 20);
        ::_exit(0);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(first, &status, 0) < 0 && errno == EINTR) {
    }
    ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
}

std::string describe(const std::vector<OwnedProcess>& processes) {
    std::string text;
    for (const auto& process : processes) text += "  pid " + std::to_string(process.pid) + ": " + process.executable + "\n";
    return text;
}
