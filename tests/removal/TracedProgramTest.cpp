// Root acts for the program alone, never for a process tracing it: the
// privileged helper does not start for a program that is being traced, and
// stops at the first request that finds it traced. The program is a child of
// the test, whose tracer the test becomes (PTRACE_TRACEME), so no other
// process and no timing is involved.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "removal/RootHelperProtocol.h"
#include "support/TempRoot.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string frame(const std::string& message) {
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((message.size() >> shift) & 0xFF));
    return out + message;
}

bool sendAll(int fd, const std::string& bytes) {
    for (size_t at = 0; at < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

bool readAll(int fd, char* into, size_t length) {
    for (size_t at = 0; at < length;) {
        const ssize_t n = ::read(fd, into + at, length - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += size_t(n);
    }
    return true;
}

enum class Tracing { None, BeforeTheHelperStarts, AfterTheHelperStarted };

// A child of the test stands for the program: it starts the helper for the
// tree (the helper's parent is the child), sends one removal and waits for
// an answer, traced by the test where the case says (from its start, or
// once the helper has answered a first request). The child uses prepared
// data and system calls only. Its exit status: 0 when an answer came, else
// 10 plus the helper's exit status.
int programStartingTheHelper(const std::string& tree, const std::string& logicalPath, Tracing tracing) {
    RootHelperProtocol::Hello hello;
    hello.root = tree;
    RootHelperProtocol::Request removal;
    removal.id = 1;
    removal.operation = RootHelperProtocol::Operation::Remove;
    removal.paths = {logicalPath};
    const std::string helloFrame = frame(RootHelperProtocol::encode(hello));
    const std::string requestFrame = frame(RootHelperProtocol::encode(removal));
    RootHelperProtocol::Request probe;
    probe.id = 2;
    const std::string probeFrame = frame(RootHelperProtocol::encode(probe));
    std::string helper = BRISQO_TEST_ROOT_HELPER;
    const pid_t child = ::fork();
    if (child == 0) {
        if (tracing == Tracing::BeforeTheHelperStarts && ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(90);
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) ::_exit(91);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 0);
        posix_spawn_file_actions_adddup2(&actions, pair[1], 1);
        char parent[32];
        std::snprintf(parent, sizeof parent, "%d", int(::getpid()));
        char* argv[] = {helper.data(), const_cast<char*>("--parent"), parent, nullptr};
        pid_t started = -1;
        if (::posix_spawn(&started, helper.c_str(), &actions, nullptr, argv, environ) != 0) ::_exit(92);
        ::close(pair[1]);
        (void)sendAll(pair[0], helloFrame);
        if (tracing == Tracing::AfterTheHelperStarted) {
            // Once a first request (with nothing to remove) is answered, the
            // helper is up and serving; only then does the tracer come.
            static char reply[1 << 16];
            if (!sendAll(pair[0], probeFrame) || !readAll(pair[0], reply, 4)) ::_exit(93);
            const size_t length = (size_t(uint8_t(reply[0])) << 24) | (size_t(uint8_t(reply[1])) << 16) |
                                  (size_t(uint8_t(reply[2])) << 8) | uint8_t(reply[3]);
            if (length > sizeof reply || !readAll(pair[0], reply, length)) ::_exit(94);
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(95);
        }
        (void)sendAll(pair[0], requestFrame);
        char header[4];
        ssize_t n = 0;
        while ((n = ::read(pair[0], header, sizeof header)) < 0 && errno == EINTR) {
        }
        if (n > 0) ::_exit(0);
        ::close(pair[0]);
        int status = 0;
        while (::waitpid(started, &status, 0) < 0 && errno == EINTR) {
        }
        ::_exit(10 + (WIFEXITED(status) ? WEXITSTATUS(status) : 50));
    }
    // The test is the tracer where the child asked: every stop is continued
    // with its signal.
    int status = 0;
    for (;;) {
        if (::waitpid(child, &status, 0) < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (!WIFSTOPPED(status)) break;
        ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(intptr_t(WSTOPSIG(status))));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(TracedProgram, TheHelperDoesNothingForAProgramThatIsBeingTraced) {
    struct Case {
        const char* what;
        Tracing tracing;
        int exitStatus;
        bool removed;
    };
    const Case cases[] = {
        {"a program nobody traces", Tracing::None, 0, true},
        // The helper ends at once (status 3) without reading anything.
        {"a program traced before it starts the helper", Tracing::BeforeTheHelperStarts, 13, false},
        // The request is answered as refused and the helper ends.
        {"a program traced once the helper is up", Tracing::AfterTheHelperStarted, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempRoot root("tester");
        root.write("/Docs/item", "x");
        EXPECT_EQ(programStartingTheHelper(root.physical(), "/Docs/item", c.tracing), c.exitStatus);
        EXPECT_EQ(!fs::exists(root.phys("/Docs/item")), c.removed);
    }
}

}  // namespace
