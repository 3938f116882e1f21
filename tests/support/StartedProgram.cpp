/*
 * Runs a program for a test as a child in a new process group, with stdout and stderr appended to
 * one temporary file and a mark variable from newProgramMark() added to its environment. running()
 * polls waitpid without blocking and caches the reaped status that exitCode() and report() read.
 * end() signals the group, reaps the program, then ends marked processes outside the group. The
 * free functions poll a condition and find processes by their executable path under /proc, so that
 * leftovers started from a folder can be terminated and then killed.
 */
#include "support/StartedProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

#include "platform/ChildProcess.h"
#include "support/OwnedProcesses.h"

namespace fs = std::filesystem;

bool waitForCondition(const std::function<bool()>& condition, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        // At the deadline the condition is checked once more, so one that turned true during the
        // last 20 ms sleep still counts, and seconds of 0 checks it twice.
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

StartedProgram::StartedProgram(std::string name) : m_name(std::move(name)), m_mark(newProgramMark()) {
    // If the file cannot be created, m_outputPath stays empty and the destructor skips the unlink.
    char outTemplate[] = "/tmp/brisqo-program-out-XXXXXX";
    const int fd = ::mkostemp(outTemplate, O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        m_outputPath = outTemplate;
    }
}

StartedProgram::~StartedProgram() {
    end();
    // The report is printed only for a failed test, and only when the program started or has a
    // start error to show.
    if (::testing::Test::HasFailure() && (m_pid > 0 || !m_startError.empty())) std::cerr << report() << std::endl;
    if (!m_outputPath.empty()) ::unlink(m_outputPath.c_str());
}

bool StartedProgram::start(const std::string& executable, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& set, const std::vector<std::string>& unset) {
    platform::ChildSpawn spawn;
    spawn.arguments.push_back(executable);
    spawn.arguments.insert(spawn.arguments.end(), arguments.begin(), arguments.end());
    std::vector<std::pair<std::string, std::string>> environment(set.begin(), set.end());
    // The child carries the mark so that end() can find processes it started outside its group.
    environment.push_back(m_mark);
    spawn.environment = platform::environmentWith(environment, unset);
    // stdin comes from the null device, and stderr is a copy of stdout, so both streams interleave
    // in the one appended file.
    spawn.descriptors = {platform::ChildDescriptor::nullDevice(STDIN_FILENO, O_RDONLY),
                         platform::ChildDescriptor::open(STDOUT_FILENO, m_outputPath, O_WRONLY | O_APPEND),
                         platform::ChildDescriptor::copy(STDOUT_FILENO, STDERR_FILENO)};
    // A group of its own, so that its children end with it.
    spawn.group = platform::ChildGroup::NewProcessGroup;
    const platform::Result<pid_t> started = platform::spawnChild(spawn);
    if (!started) {
        m_pid = -1;
        m_startError = executable + " did not start: " + started.error().message;
        return false;
    }
    m_pid = *started;
    m_reaped = false;
    return true;
}

bool StartedProgram::running() {
    // After the program is reaped, its pid may belong to another process, so waitpid is never
    // called on it again.
    if (m_pid <= 0 || m_reaped) return false;
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) {
        m_reaped = true;
        m_status = status;
        return false;
    }
    // Any other result, such as -1 on error, counts as not running but leaves m_reaped false, so
    // exitCode() then gives nothing.
    return done == 0;
}

bool StartedProgram::waitForEnd(double seconds) {
    return waitForCondition([this] { return !running(); }, seconds);
}

void StartedProgram::signal(int signo) {
    if (running()) ::kill(m_pid, signo);
}

std::optional<int> StartedProgram::exitCode() {
    // running() is called first so that an ended program is reaped before its status is read.
    if (running() || !m_reaped || !WIFEXITED(m_status)) return std::nullopt;
    return WEXITSTATUS(m_status);
}

void StartedProgram::end(double graceSeconds) {
    if (m_pid <= 0) return;
    // The group may outlive the program itself (a child it left behind).
    ::kill(-m_pid, SIGTERM);
    const bool groupGone = waitForCondition(
        [this] {
            // The leader is reaped on each poll, because an unreaped zombie is still a member, and
            // the group would never read as gone.
            running();
            return ::kill(-m_pid, 0) != 0 && errno == ESRCH;
        },
        graceSeconds);
    // Whatever is left gets SIGKILL, and the loop below then polls until the leader is reaped.
    if (!groupGone) ::kill(-m_pid, SIGKILL);
    while (running()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // What it started in a session of its own (a helper, the program a
    // helper started) is not in its group.
    endProcessesMarkedWith(m_mark, graceSeconds);
}

std::string StartedProgram::report() {
    std::ostringstream text;
    text << m_name;
    if (m_pid > 0) text << " (pid " << m_pid << ")";
    text << ": ";
    // The first branch that fits wins: a start error, then still running, then not reaped, then
    // exit code or signal.
    if (!m_startError.empty()) text << m_startError;
    else if (running()) text << "still running";
    else if (!m_reaped) text << "never started";
    else if (WIFEXITED(m_status)) text << "exited with code " << WEXITSTATUS(m_status);
    else if (WIFSIGNALED(m_status)) text << "ended by signal " << WTERMSIG(m_status) << " (" << strsignal(WTERMSIG(m_status)) << ")";
    // With no output file, the output section is left empty.
    std::ifstream in(m_outputPath, std::ios::binary);
    std::ostringstream output;
    output << in.rdbuf();
    std::string written = output.str();
    // The end matters most; a long log keeps its last part.
    constexpr size_t kKeep = 64 * 1024;
    // For example, 100 KB of output keeps only its last 65536 bytes, with "[...]\n" in front.
    if (written.size() > kKeep) written = "[...]\n" + written.substr(written.size() - kKeep);
    text << "\n--- its output ---\n" << written << "--- end of its output ---";
    return text.str();
}

std::string programOfProcess(pid_t pid) {
    const fs::path folder = "/proc/" + std::to_string(pid);
    std::error_code linkError;
    // /proc/PID/exe resolves to the executable's absolute path.
    std::string executable = fs::read_symlink(folder / "exe", linkError).string();
    if (linkError) {
        // A program that keeps other processes out shows its executable to
        // root alone; its command line still names the program it started as.
        std::ifstream in(folder / "cmdline", std::ios::binary);
        std::getline(in, executable, '\0');
        // Only an absolute first argument is accepted, so a name found through PATH gives "".
        return executable.starts_with('/') ? executable : std::string();
    }
    constexpr std::string_view kDeleted = " (deleted)";
    // The kernel appends " (deleted)" once the executable file is removed or replaced, and
    // stripping it keeps prefix matches working.
    if (executable.ends_with(kDeleted)) executable.resize(executable.size() - kDeleted.size());
    return executable;
}

std::vector<pid_t> processesRunningFrom(const std::string& folder) {
    std::vector<pid_t> pids;
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(folder, ec);
    // weakly_canonical resolves symlinks to match the resolved exe paths, and the trailing "/"
    // keeps "/tmp/a" from matching "/tmp/ab/x".
    const std::string prefix = (ec ? fs::path(folder) : base).string() + "/";
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only entries made of digits are processes.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string exe = programOfProcess(std::stoi(name));
        // A process that ended between the listing and the read gives "" and is skipped.
        if (!exe.empty() && exe.rfind(prefix, 0) == 0) pids.push_back(std::stoi(name));
    }
    return pids;
}

void endProcessesRunningFrom(const std::string& folder, double graceSeconds) {
    for (pid_t pid : processesRunningFrom(folder)) ::kill(pid, SIGTERM);
    // Survivors are killed, then polled again for up to graceSeconds, and the result is ignored.
    if (!waitForCondition([&] { return processesRunningFrom(folder).empty(); }, graceSeconds))
        for (pid_t pid : processesRunningFrom(folder)) ::kill(pid, SIGKILL);
    waitForCondition([&] { return processesRunningFrom(folder).empty(); }, graceSeconds);
}
