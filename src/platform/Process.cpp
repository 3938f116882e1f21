/*
 * Runs a child program over three pipes and collects what it writes, and holds the process-wide
 * shims folder that goes first on scripts' PATH. runProcess merges the requested environment and
 * spawns through spawnChild. It then uses poll to feed standard input while reading standard
 * output and error together until both reach end of file, and finally reaps the child. SIGPIPE
 * stays blocked on the calling thread during that exchange. commandShimsFolder answers the
 * override from setCommandShimsFolder, else a folder in the main bundle.
 */
#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/ChildProcess.h"
#include "platform/Root.h"

namespace platform {

namespace {

std::mutex g_shimsMutex;
std::string g_shimsFolder;

// Closes both ends of a pipe pair, skipping any end still at -1 because pipe2 never filled it.
void closePair(int p[2]) {
    for (int i = 0; i < 2; ++i)
        if (p[i] >= 0) ::close(p[i]);
}

}  // namespace

std::string commandShimsFolder() {
    std::lock_guard lock(g_shimsMutex);
    if (!g_shimsFolder.empty()) return g_shimsFolder;
    // Without an override the shims sit inside the main bundle; with neither, the answer is empty
    // and scriptEnvironment leaves PATH as it is.
    if (!mainBundleFolder().empty()) return mainBundleFolder() + "/Contents/Helpers/shims";
    return {};
}

void setCommandShimsFolder(std::string hostFolder) {
    std::lock_guard lock(g_shimsMutex);
    g_shimsFolder = std::move(hostFolder);
}

std::vector<std::pair<std::string, std::string>> scriptEnvironment() {
    const char* path = std::getenv("PATH");
    std::string searchPath = path && *path ? path : "/usr/bin:/bin:/usr/sbin:/sbin";
    std::string shims = commandShimsFolder();
    // Shims go first so their commands are found before system ones: shims "/b/shims" and PATH
    // "/usr/bin" give "/b/shims:/usr/bin".
    if (!shims.empty()) searchPath = shims + ":" + searchPath;
    return {{"PATH", searchPath}, {"BRISQO_ROOT", rootFolder()}};
}

Result<ProcessOutcome> runProcess(const ProcessRequest& request) {
    // An empty value unsets the variable, but an empty BRISQO_ROOT says
    // "no virtual root" and is kept.
    std::vector<std::pair<std::string, std::string>> set;
    std::vector<std::string> unset;
    // A key seen again drops its earlier entry from both lists, so the last one wins: ("A","x")
    // then ("A","") leaves A only among those unset.
    for (const auto& [k, v] : request.environment) {
        std::erase_if(set, [&k](const auto& entry) { return entry.first == k; });
        std::erase(unset, k);
        if (v.empty() && k != "BRISQO_ROOT") unset.push_back(k);
        else set.emplace_back(k, v);
    }
    ChildSpawn spawn;
    spawn.arguments.push_back(request.program);
    spawn.arguments.insert(spawn.arguments.end(), request.arguments.begin(), request.arguments.end());
    spawn.environment = environmentWith(set, unset);
    spawn.workingDirectory = request.workingDirectory;

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    // Close-on-exec keeps these ends out of any program started; the child gets its ends only as
    // the descriptor copies listed below.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        int e = errno;
        closePair(in), closePair(out), closePair(err);
        return Error::posix(e, request.program);
    }
    spawn.descriptors = {request.standardInput ? ChildDescriptor::copy(in[0], STDIN_FILENO)
                                               : ChildDescriptor::nullDevice(STDIN_FILENO, O_RDONLY),
                         ChildDescriptor::copy(out[1], STDOUT_FILENO), ChildDescriptor::copy(err[1], STDERR_FILENO)};
    // Right after spawning, the parent closes the child's ends; while it still held out[1] or
    // err[1], its reads would never see end of file.
    Result<pid_t> started = spawnChild(spawn);
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    if (!started) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        return started.error();
    }
    const pid_t pid = *started;

    // A child that exits before reading its input must not end this process
    // with SIGPIPE: the signal is held for this thread and discarded.
    sigset_t pipeSet, oldMask;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSet, &oldMask);
    ProcessOutcome outcome;
    std::string_view pending = request.standardInput ? std::string_view(*request.standardInput) : std::string_view();
    int inFd = in[1];
    // Empty input closes the write end at once so the child reads end of file; otherwise writes
    // are non-blocking, so a full input pipe cannot stall reading the outputs.
    if (pending.empty()) ::close(inFd), inFd = -1;
    else ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    int outFd = out[0], errFd = err[0];
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        // Waits with no timeout; an interrupted poll is retried, any other error stops collecting
        // output.
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                ssize_t w = ::write(inFd, pending.data(), pending.size());
                if (w > 0) pending.remove_prefix(static_cast<size_t>(w));
                // A failed write other than EAGAIN, such as EPIPE from a child that stopped
                // reading, drops the rest of the input.
                if (w < 0 && errno != EAGAIN) pending = {};
                if (pending.empty()) ::close(inFd), inFd = -1;
                continue;
            }
            char buf[8192];
            ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
            if (r > 0) {
                (fds[i].fd == outFd ? outcome.standardOutput : outcome.standardError).append(buf, static_cast<size_t>(r));
            } else if (r == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                (fds[i].fd == outFd ? outFd : errFd) = -1;
            }
        }
    }
    if (inFd >= 0) ::close(inFd);
    timespec zero{};
    // Takes any SIGPIPE the writes left pending, with a zero timeout, so restoring the old mask
    // does not deliver it.
    while (::sigtimedwait(&pipeSet, nullptr, &zero) == SIGPIPE) {}
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    int status = 0;
    // Reaps the child, retrying when interrupted; exitStatus stays -1 unless the child exited
    // normally.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) outcome.termSignal = WTERMSIG(status);
    return outcome;
}

}  // namespace platform
