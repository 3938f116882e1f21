#include "platform/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/Root.h"

extern char** environ;

namespace platform {

namespace {

std::mutex g_shimsMutex;
std::string g_shimsFolder;

void closePair(int p[2]) {
    for (int i = 0; i < 2; ++i)
        if (p[i] >= 0) ::close(p[i]);
}

}  // namespace

std::string commandShimsFolder() {
    std::lock_guard lock(g_shimsMutex);
    if (!g_shimsFolder.empty()) return g_shimsFolder;
    if (const char* env = std::getenv("BRISQO_SHIMS"); env && *env) return env;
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
    if (!shims.empty()) searchPath = shims + ":" + searchPath;
    return {{"PATH", searchPath}, {"BRISQO_ROOT", rootFolder()}};
}

Result<ProcessOutcome> runProcess(const ProcessRequest& request) {
    std::map<std::string, std::string> env;
    for (char** e = environ; e && *e; ++e) {
        std::string_view kv(*e);
        auto eq = kv.find('=');
        if (eq != std::string_view::npos) env[std::string(kv.substr(0, eq))] = std::string(kv.substr(eq + 1));
    }
    for (const auto& [k, v] : request.environment) {
        if (v.empty() && k != "BRISQO_ROOT") env.erase(k);
        else env[k] = v;
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argvStrings{request.program};
    argvStrings.insert(argvStrings.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (auto& s : argvStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        int e = errno;
        closePair(in), closePair(out), closePair(err);
        return Error::posix(e, request.program);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (request.standardInput) posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    else posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    if (!request.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.workingDirectory.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    int rc = ::posix_spawn(&pid, request.program.c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(in[0]), ::close(out[1]), ::close(err[1]);
    if (rc != 0) {
        ::close(in[1]), ::close(out[0]), ::close(err[0]);
        return Error::posix(rc, request.program);
    }

    // A child that exits before reading its input must not end this process
    // with SIGPIPE: the signal is held for this thread and discarded.
    sigset_t pipeSet, oldMask;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSet, &oldMask);
    ProcessOutcome outcome;
    std::string_view pending = request.standardInput ? std::string_view(*request.standardInput) : std::string_view();
    int inFd = in[1];
    if (pending.empty()) ::close(inFd), inFd = -1;
    else ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    int outFd = out[0], errFd = err[0];
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
        if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == inFd) {
                ssize_t w = ::write(inFd, pending.data(), pending.size());
                if (w > 0) pending.remove_prefix(static_cast<size_t>(w));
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
    while (::sigtimedwait(&pipeSet, nullptr, &zero) == SIGPIPE) {}
    ::pthread_sigmask(SIG_SETMASK, &oldMask, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) outcome.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) outcome.termSignal = WTERMSIG(status);
    return outcome;
}

}  // namespace platform
