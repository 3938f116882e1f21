/*
 * Starts child processes with posix_spawn. spawnChild turns a ChildSpawn into argument and
 * environment arrays, file actions for the descriptors and the working folder, the closing of
 * every other descriptor, and attributes that reset signals and choose the process group.
 * startDetached uses a copy of this process's environment from environmentWith and null-device
 * standard streams. It then hands the pid to reapInBackground, whose detached thread waits for the
 * exit and reports the code.
 */
#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string_view>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// The spawn's file actions and attributes, released however the start ends.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The pointers point into `strings`, so the strings must stay alive and unchanged while the list
// is in use. The final nullptr ends the list, as argv and envp require.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> list;
    list.reserve(strings.size() + 1);
    for (auto& s : strings) list.push_back(s.data());
    list.push_back(nullptr);
    return list;
}

}  // namespace

Result<pid_t> spawnChild(const ChildSpawn& spawn) {
    if (spawn.arguments.empty()) return Error::posix(EINVAL, "no program");
    const std::string& program = spawn.arguments.front();
    // The copies give writable character storage for the non-const pointers that posix_spawn
    // takes.
    std::vector<std::string> argumentStrings = spawn.arguments;
    std::vector<std::string> environmentStrings = spawn.environment;
    std::vector<char*> argv = pointers(argumentStrings);
    std::vector<char*> envp = pointers(environmentStrings);

    SpawnSetup setup;
    int rc = 0;
    // Starting at 2 means the closing that follows begins at 3 at least, leaving the standard
    // streams inherited.
    int highestTarget = STDERR_FILENO;
    for (const ChildDescriptor& d : spawn.descriptors) {
        if (d.target < 0) return Error::posix(EBADF, program);
        // A path opens the file at `target` (created with mode 0600); otherwise `source` is
        // duplicated onto `target`.
        if (!d.path.empty()) rc = posix_spawn_file_actions_addopen(&setup.actions, d.target, d.path.c_str(), d.openFlags, 0600);
        else rc = posix_spawn_file_actions_adddup2(&setup.actions, d.source, d.target);
        if (rc != 0) return Error::posix(rc, program);
        highestTarget = std::max(highestTarget, d.target);
    }
    // Nothing this process opened reaches the child unless handed on: a
    // descriptor another thread opened without close-on-exec, or one a
    // library left open, would otherwise live on in the program.
    for (int fd = STDERR_FILENO + 1; fd <= highestTarget; ++fd) {
        const bool handedOn = std::any_of(spawn.descriptors.begin(), spawn.descriptors.end(),
                                          [fd](const ChildDescriptor& d) { return d.target == fd; });
        if (!handedOn && (rc = posix_spawn_file_actions_addclose(&setup.actions, fd)) != 0)
            return Error::posix(rc, program);
    }
    if ((rc = posix_spawn_file_actions_addclosefrom_np(&setup.actions, highestTarget + 1)) != 0)
        return Error::posix(rc, program);
    if (!spawn.workingDirectory.empty() &&
        (rc = posix_spawn_file_actions_addchdir_np(&setup.actions, spawn.workingDirectory.c_str())) != 0)
        return Error::posix(rc, program);

    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // An empty signal mask and every signal at its default: nothing the parent blocked or ignored
    // carries into the child.
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (spawn.group == ChildGroup::NewProcessGroup) {
        // Process group 0 makes the child's own pid its group id.
        posix_spawnattr_setpgroup(&setup.attributes, 0);
        flags |= POSIX_SPAWN_SETPGROUP;
    } else if (spawn.group == ChildGroup::NewSession) {
        flags |= POSIX_SPAWN_SETSID;
    }
    posix_spawnattr_setflags(&setup.attributes, flags);

    // The child reports a failed start (a file action or the program itself)
    // before this call returns, and is then already gone.
    pid_t pid = -1;
    // posix_spawnp looks a bare program name up on PATH; posix_spawn takes the name as a path.
    rc = spawn.searchPath
             ? ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data())
             : ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
    if (rc != 0) return Error::posix(rc, program);
    return pid;
}

void reapInBackground(pid_t pid, ChildExit exited) {
    std::thread([pid, exited = std::move(exited)] {
        int status = 0;
        pid_t reaped = -1;
        // waitpid is retried when a signal interrupts it.
        while ((reaped = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // When waitpid fails, or no callback was given, nothing is reported.
        if (!exited || reaped != pid) return;
        // Example: exit(3) reports 3, and death by signal 15 reports 143. Any other status reports
        // 0.
        exited(WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0);
    }).detach();
}

Result<void> startDetached(const std::vector<std::string>& arguments, ChildExit exited) {
    ChildSpawn spawn;
    spawn.arguments = arguments;
    spawn.searchPath = true;
    // An empty `set` gives an unchanged copy of this process's environment.
    spawn.environment = environmentWith({});
    // It may outlive this process (a browser the opener started): it holds
    // none of our outputs, so a pipe reading them ends with us.
    spawn.descriptors = {ChildDescriptor::nullDevice(STDIN_FILENO, O_RDONLY),
                         ChildDescriptor::nullDevice(STDOUT_FILENO, O_WRONLY),
                         ChildDescriptor::nullDevice(STDERR_FILENO, O_WRONLY)};
    const Result<pid_t> started = spawnChild(spawn);
    const std::string program = arguments.empty() ? std::string() : arguments.front();
    // With no arguments, spawnChild has already failed with EINVAL, and the message names no
    // program.
    if (!started) return Error::posix(static_cast<int>(started.error().code), "cannot start " + program);
    reapInBackground(*started, std::move(exited));
    return {};
}

std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                                         const std::vector<std::string>& unset) {
    // A name counts as replaced when it appears in `set` or in `unset`.
    auto replaced = [&](std::string_view name) {
        return std::any_of(set.begin(), set.end(), [&](const auto& entry) { return entry.first == name; }) ||
               std::find(unset.begin(), unset.end(), name) != unset.end();
    };
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) {
        std::string_view entry(*e);
        const size_t eq = entry.find('=');
        // Entries with no '=' are kept as they are.
        if (eq == std::string_view::npos || !replaced(entry.substr(0, eq))) environment.emplace_back(entry);
    }
    // A name set twice takes its last value.
    for (auto it = set.begin(); it != set.end(); ++it) {
        // Example: set {A=1, A=2} skips A=1 because A is set again later, so only A=2 is added. A
        // name that is in both `set` and `unset` is left out.
        const bool setAgain = std::any_of(std::next(it), set.end(), [&](const auto& later) { return later.first == it->first; });
        if (!setAgain && std::find(unset.begin(), unset.end(), it->first) == unset.end())
            environment.push_back(it->first + "=" + it->second);
    }
    return environment;
}

}  // namespace platform
