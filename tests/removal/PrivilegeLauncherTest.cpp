#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "removal/BashSudoLauncher.h"
#include "RootHelperSession.h"
#include "removal/RootHelperProtocol.h"
#include "support/TempRoot.h"

extern char** environ;

namespace {

// The launcher of the privileged helper is the system's pkexec, at its own
// place, whatever the environment says: the variable the tests' programs
// read names nothing to the program's own code. Only a program that sets
// another (a test's) has one.
TEST(PrivilegeLauncherTest, OnlyTheProgramItselfNamesAnotherLauncherThanPkexec) {
    const std::vector<std::string> system{"/usr/bin/pkexec"};
    for (const char* value : {"/opt/stand-in launcher", "stand-in", ""}) {
        ::setenv("BRISQO_PRIVILEGE_LAUNCHER", value, 1);
        EXPECT_EQ(BashSudoLauncher::launcherCommand(), system) << value;
    }
    BashSudoLauncher::setLauncherCommand({"/set/by/program", "--flag"});
    EXPECT_EQ(BashSudoLauncher::launcherCommand(), (std::vector<std::string>{"/set/by/program", "--flag"}));
    BashSudoLauncher::setLauncherCommand({});
    ::unsetenv("BRISQO_PRIVILEGE_LAUNCHER");
    EXPECT_EQ(BashSudoLauncher::launcherCommand(), system);
}

// A launcher that ended before the program wrote to it (refused at once, no
// agent) leaves a channel whose other end is gone: the write fails, and no
// SIGPIPE ends the program.
TEST(PrivilegeLauncherTest, AWriteToAChannelWhosePeerHasGoneFailsWithoutASignal) {
    struct sigaction original {}, fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ASSERT_EQ(::sigaction(SIGPIPE, &fallback, &original), 0);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    ::close(pair[1]);
    RootHelperProtocol::Hello hello;
    hello.root = "/tmp/tree";
    EXPECT_FALSE(RootHelperProtocol::writeMessage(pair[0], RootHelperProtocol::encode(hello)));
    ::close(pair[0]);
    ::sigaction(SIGPIPE, &original, nullptr);
}

// A socket pair made by another process than the test: its peer is that
// process, as a proxy's would be between the program and root.
bool pairMadeByAnotherProcess(int made[2]) {
    int carrier[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, carrier) != 0) return false;
    const pid_t maker = ::fork();
    if (maker == 0) {
        int pair[2];
        const char byte = 0;
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) ::_exit(1);
        ::_exit(sendDescriptors(carrier[1], pair, 2, &byte, 1) ? 0 : 2);
    }
    ::close(carrier[1]);
    char byte = 0;
    const bool received = receiveDescriptors(carrier[0], made, 2, &byte, 1);
    ::close(carrier[0]);
    ::waitpid(maker, nullptr, 0);
    return received;
}

// The helper serves its parent only over a channel that leads straight to
// it: over a pair another process made (a proxy passing requests of its own
// on), it answers nothing, does nothing and ends.
TEST(PrivilegeLauncherTest, TheHelperServesOnlyAChannelWhosePeerIsItsParent) {
    TempRoot tree("tester");
    tree.write("/Docs/kept", "x");
    for (const bool ownPair : {false, true}) {
        SCOPED_TRACE(ownPair ? "a pair the parent made" : "a pair another process made");
        int pair[2];
        if (ownPair) ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
        else ASSERT_TRUE(pairMadeByAnotherProcess(pair));
        const pid_t pid = startRootHelper(pair[1]);
        ASSERT_GT(pid, 0);
        ::close(pair[1]);
        RootHelperProtocol::Hello hello;
        hello.root = tree.physical();
        RootHelperProtocol::Request removal;
        removal.id = 1;
        removal.operation = RootHelperProtocol::Operation::Remove;
        removal.paths = {"/Docs/kept"};
        (void)RootHelperProtocol::writeMessage(pair[0], RootHelperProtocol::encode(hello));
        (void)RootHelperProtocol::writeMessage(pair[0], RootHelperProtocol::encode(removal));
        std::string answer;
        const auto read = RootHelperProtocol::readMessage(pair[0], answer);
        ::close(pair[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (ownPair) {
            EXPECT_EQ(read, RootHelperProtocol::ReadStatus::Message);
            EXPECT_FALSE(std::filesystem::exists(tree.phys("/Docs/kept")));
        } else {
            EXPECT_NE(read, RootHelperProtocol::ReadStatus::Message);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
            EXPECT_TRUE(std::filesystem::exists(tree.phys("/Docs/kept")));
        }
    }
}

}  // namespace
