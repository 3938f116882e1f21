#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "support/TempRoot.h"

namespace {

// Starts the spawn with its standard output on a pipe, reads to the end and
// reaps the child; "" and status -1 when it did not start.
struct Ran {
    int status = -1;
    std::string output;
};
Ran runToEnd(platform::ChildSpawn spawn) {
    Ran ran;
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return ran;
    spawn.descriptors.push_back(platform::ChildDescriptor::copy(out[1], STDOUT_FILENO));
    platform::Result<pid_t> started = platform::spawnChild(spawn);
    ::close(out[1]);
    char buffer[4096];
    ssize_t n = 0;
    while (started && ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) ran.output.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    if (started)
        while (::waitpid(*started, &ran.status, 0) < 0 && errno == EINTR) {
        }
    return ran;
}

platform::ChildSpawn bash(const std::string& script, std::vector<std::string> arguments = {}) {
    platform::ChildSpawn spawn;
    spawn.arguments = {"/bin/bash", "-c", script, "bash"};
    spawn.arguments.insert(spawn.arguments.end(), arguments.begin(), arguments.end());
    spawn.environment = platform::environmentWith({});
    return spawn;
}

}  // namespace

// A start that fails in the child (program, working folder or a file to
// open) comes back as the error that stopped it, with no child left behind.
TEST(ChildProcess, FailedStartIsReportedWithItsCause) {
    TempRoot temp;
    temp.write("/not-a-program", "#!/bin/bash\nexit 0\n");  // without the execute bit
    const std::string plainFile = temp.phys("/not-a-program");
    struct Case {
        const char* what;
        platform::ChildSpawn spawn;
        int error;
    };
    platform::ChildSpawn missing = bash("exit 0");
    missing.arguments[0] = temp.phys("/no-such-program");
    platform::ChildSpawn notExecutable = bash("exit 0");
    notExecutable.arguments[0] = plainFile;
    platform::ChildSpawn noFolder = bash("exit 0");
    noFolder.workingDirectory = temp.phys("/no-such-folder");
    platform::ChildSpawn noInput = bash("exit 0");
    noInput.descriptors.push_back(platform::ChildDescriptor::open(STDIN_FILENO, temp.phys("/no-such-file"), O_RDONLY));
    platform::ChildSpawn notOnPath = bash("exit 0");
    notOnPath.arguments[0] = "brisqo-no-such-command";
    notOnPath.searchPath = true;
    const Case cases[] = {{"missing program", missing, ENOENT},
                          {"not executable", notExecutable, EACCES},
                          {"missing working folder", noFolder, ENOENT},
                          {"missing input file", noInput, ENOENT},
                          {"not on PATH", notOnPath, ENOENT}};
    for (const Case& c : cases) {
        platform::Result<pid_t> started = platform::spawnChild(c.spawn);
        ASSERT_FALSE(started.ok()) << c.what;
        EXPECT_EQ(started.error().code, c.error) << c.what << ": " << started.error().message;
    }
    // Every failed child was reaped by the start itself.
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Only standard input, output and errors and the descriptors handed on reach
// the child, at the numbers asked for; one this process left inheritable
// (below or above the handed-on numbers) does not.
TEST(ChildProcess, HandsOnOnlyTheDescriptorsNamed) {
    int leaked[2];
    ASSERT_EQ(::pipe(leaked), 0);  // inheritable on purpose
    const int leakedHigh = ::fcntl(leaked[0], F_DUPFD, 60);
    ASSERT_GE(leakedHigh, 60);
    int handed[2];
    ASSERT_EQ(::pipe2(handed, O_CLOEXEC), 0);

    platform::ChildSpawn spawn = bash(R"(for fd in "$@"; do if { true >&"$fd"; } 2>/dev/null; then echo "$fd open"; else echo "$fd closed"; fi; done
echo handed >&7)",
                                      {"2", "7", std::to_string(leaked[0]), std::to_string(leaked[1]),
                                       std::to_string(leakedHigh)});
    spawn.descriptors.push_back(platform::ChildDescriptor::copy(handed[1], 7));
    const Ran ran = runToEnd(spawn);
    ::close(handed[1]);
    char buffer[64] = {};
    const ssize_t n = ::read(handed[0], buffer, sizeof buffer - 1);
    ::close(handed[0]), ::close(leaked[0]), ::close(leaked[1]), ::close(leakedHigh);

    EXPECT_EQ(ran.status, 0) << ran.output;
    EXPECT_EQ(ran.output, "2 open\n7 open\n" + std::to_string(leaked[0]) + " closed\n" + std::to_string(leaked[1]) +
                              " closed\n" + std::to_string(leakedHigh) + " closed\n");
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "handed\n");
}

// The child starts with nothing blocked and every signal at its default,
// whatever the starting thread blocked or this process ignores.
TEST(ChildProcess, StartsWithSignalsReset) {
    sigset_t blocked, previousMask;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGTERM);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &previousMask), 0);
    struct sigaction ignore {}, previousAction {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGUSR1, &ignore, &previousAction), 0);

    platform::ChildSpawn spawn;
    spawn.arguments = {"/bin/grep", "-E", "^Sig(Blk|Ign):", "/proc/self/status"};
    const Ran ran = runToEnd(spawn);

    ::sigaction(SIGUSR1, &previousAction, nullptr);
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    EXPECT_EQ(ran.status, 0);
    unsigned long long blockedInChild = ~0ULL, ignoredInChild = ~0ULL;
    ASSERT_EQ(std::sscanf(ran.output.c_str(), "SigBlk:\t%llx\nSigIgn:\t%llx", &blockedInChild, &ignoredInChild), 2)
        << ran.output;
    EXPECT_EQ(blockedInChild, 0u);
    // The C library's own real-time signals above SIGSYS are out of reach.
    EXPECT_EQ(ignoredInChild & ((1ULL << SIGSYS) - 1), 0u) << ran.output;
}

// The child runs in the group or session asked for, with the environment
// and working folder given.
TEST(ChildProcess, RunsInTheGroupAndPlaceAskedFor) {
    TempRoot temp;
    struct Case {
        platform::ChildGroup group;
        const char* expected;
    };
    const std::string script = R"(read -r _ _ _ _ pgrp session _ < /proc/self/stat
[ "$pgrp" = "$$" ] && echo own-group
[ "$session" = "$$" ] && echo own-session
[ "$pgrp" = "$1" ] && echo parent-group
echo "$BRISQO_TEST_VALUE $PWD")";
    const Case cases[] = {{platform::ChildGroup::Inherit, "parent-group\n"},
                          {platform::ChildGroup::NewProcessGroup, "own-group\n"},
                          {platform::ChildGroup::NewSession, "own-group\nown-session\n"}};
    for (const Case& c : cases) {
        platform::ChildSpawn spawn = bash(script, {std::to_string(::getpgrp())});
        spawn.environment = platform::environmentWith({{"BRISQO_TEST_VALUE", "given"}});
        spawn.workingDirectory = temp.physical();
        spawn.group = c.group;
        const Ran ran = runToEnd(spawn);
        EXPECT_EQ(ran.status, 0);
        EXPECT_EQ(ran.output, c.expected + ("given " + temp.physical() + "\n")) << static_cast<int>(c.group);
    }
}

// The environment helper replaces, adds and removes variables; a name set
// twice keeps its last value.
TEST(ChildProcess, EnvironmentWithChanges) {
    ::setenv("BRISQO_TEST_KEPT", "kept", 1);
    ::setenv("BRISQO_TEST_REPLACED", "old", 1);
    ::setenv("BRISQO_TEST_REMOVED", "gone", 1);
    const std::vector<std::string> environment = platform::environmentWith(
        {{"BRISQO_TEST_REPLACED", "first"}, {"BRISQO_TEST_ADDED", "added"}, {"BRISQO_TEST_REPLACED", "new"}},
        {"BRISQO_TEST_REMOVED"});
    ::unsetenv("BRISQO_TEST_KEPT"), ::unsetenv("BRISQO_TEST_REPLACED"), ::unsetenv("BRISQO_TEST_REMOVED");
    std::vector<std::string> ours;
    for (const std::string& entry : environment)
        if (entry.rfind("BRISQO_TEST_", 0) == 0) ours.push_back(entry);
    std::sort(ours.begin(), ours.end());
    EXPECT_EQ(ours, (std::vector<std::string>{"BRISQO_TEST_ADDED=added", "BRISQO_TEST_KEPT=kept",
                                             "BRISQO_TEST_REPLACED=new"}));
}
