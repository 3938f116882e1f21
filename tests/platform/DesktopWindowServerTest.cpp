// The session's password prompt: its agent is the process that runs an
// agent's program installed by the system, and without a display nothing is
// shown or brought forward.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/DesktopWindowServer.h"

extern char** environ;

namespace {

TEST(DesktopWindowServer, KnowsThePolkitAgentsOfTheCommonDesktops) {
    for (const char* agent : {"polkit-gnome-authentication-agent-1", "polkit-kde-authentication-agent-1", "lxpolkit",
                              "mate-polkit", "xfce-polkit", "lxqt-policykit-agent"})
        EXPECT_TRUE(platform::DesktopWindowServer::isPolkitAgentProgramName(agent)) << agent;
    for (const char* other : {"", "polkit", "gnome-shell", "pkexec", "polkitd", "lxpolkit2"})
        EXPECT_FALSE(platform::DesktopWindowServer::isPolkitAgentProgramName(other)) << other;
}

// A stand-in agent: a copy of "sleep" under an agent's name in a folder of
// the test, started and ended however the test ends. Its file and folders
// belong to root or to another user, writable by others or not, as the case
// says; it runs as this process's user, or as `runAs` (root only).
struct StandInAgent {
    pid_t pid = -1;
    std::filesystem::path folder;  // holds usr/lib/polkit/<agent>
    std::filesystem::path program;
    explicit StandInAgent(const std::function<void(const std::filesystem::path&)>& prepare = {},
                          std::optional<uid_t> runAs = std::nullopt) {
        std::string name = (std::filesystem::temp_directory_path() / "brisqo-agent-XXXXXX").string();
        if (!::mkdtemp(name.data())) return;
        folder = name;
        program = folder / "usr/lib/polkit/polkit-gnome-authentication-agent-1";
        std::filesystem::create_directories(program.parent_path());
        for (auto p = program.parent_path(); p != folder.parent_path(); p = p.parent_path())
            std::filesystem::permissions(p, std::filesystem::perms(0755));
        std::filesystem::copy_file("/bin/sleep", program);
        std::filesystem::permissions(program, std::filesystem::perms(0755));
        if (prepare) prepare(program);
        const std::string path = program.string();
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
        if (!runAs) {
            // posix_spawn answers once the child runs the program.
            if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid = -1;
            return;
        }
        // The child becomes the other user, then runs the program; the end
        // of the pipe (closed on exec) says it does.
        int ran[2];
        if (::pipe2(ran, O_CLOEXEC) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(*runAs) != 0 || ::setuid(*runAs) != 0) ::_exit(90);
            ::execv(path.c_str(), argv);
            ::_exit(91);
        }
        ::close(ran[1]);
        char byte = 0;
        while (::read(ran[0], &byte, 1) < 0 && errno == EINTR) {
        }
        ::close(ran[0]);
    }
    ~StandInAgent() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::string systemFolder() const { return (folder / "usr/lib").string(); }
};

bool listedAsThePasswordAgent(pid_t pid) {
    platform::DesktopWindowServer server;
    const auto agents =
        server.runningApplicationsWithBundleIdentifier(platform::DesktopWindowServer::kPasswordAgentBundleIdentifier);
    return std::any_of(agents.begin(), agents.end(), [&](const platform::RunningApplication& a) {
        return a.process.pid == pid && a.bundleIdentifier == "com.apple.SecurityAgent";
    });
}

struct SystemFoldersForTesting {
    explicit SystemFoldersForTesting(std::vector<std::string> folders) {
        platform::DesktopWindowServer::setSystemProgramFoldersForTesting(std::move(folders));
    }
    ~SystemFoldersForTesting() { platform::DesktopWindowServer::setSystemProgramFoldersForTesting({}); }
};

constexpr uid_t kOtherUser = 1000;

// Anyone can start a program under an agent's name; only root can install
// one among the system's programs. What the user could have made or
// changed is not the agent, and nothing of it is brought forward.
TEST(DesktopWindowServer, AProgramUnderAnAgentsNameIsTheAgentOnlyWhereOnlyRootCouldHaveInstalledIt) {
    // Root's files in the temporary folder are root's alone where the folders
    // above it are root's (sticky where others may write).
    bool root = ::geteuid() == 0;
    for (auto p = std::filesystem::temp_directory_path(); root; p = p.parent_path()) {
        struct stat info {};
        root = ::stat(p.c_str(), &info) == 0 && info.st_uid == 0 &&
               ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (info.st_mode & S_ISVTX) != 0);
        if (p == p.parent_path()) break;
    }
    struct Case {
        const char* what;
        bool needsRoot;
        std::function<void(const std::filesystem::path&)> prepare;
        bool inSystemFolder;
        bool isAgent;
        std::optional<uid_t> runAs = std::nullopt;
    };
    const auto chownTo = [](const std::filesystem::path& path, uid_t uid) {
        ASSERT_EQ(::lchown(path.c_str(), uid, uid), 0) << path;
    };
    const std::vector<Case> cases = {
        {"a program the user owns", false, [&](const auto& p) { if (root) chownTo(p, kOtherUser); }, true, false},
        {"a link named as the agent to a system program", false,
         [](const auto& p) {
             std::filesystem::remove(p);
             std::filesystem::create_symlink("/bin/sleep", p);
         },
         true, false},
        {"root's program outside the system's folders", true, {}, false, false},
        {"root's program that others may write", true,
         [](const auto& p) { std::filesystem::permissions(p, std::filesystem::perms(0757)); }, true, false},
        {"root's program in a folder the user owns", true, [&](const auto& p) { chownTo(p.parent_path(), kOtherUser); },
         true, false},
        {"root's program in a folder others may write", true,
         [](const auto& p) { std::filesystem::permissions(p.parent_path(), std::filesystem::perms(0777)); }, true, false},
        {"root's program in root's folders", true, {}, true, true},
        // Installed as root's is not enough: another user's agent is not his prompt.
        {"root's program in root's folders run by another user", true, {}, true, false, kOtherUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsRoot && !root) continue;  // only root can make root's files
        StandInAgent agent(c.prepare, c.runAs);
        ASSERT_GT(agent.pid, 0);
        std::vector<std::string> systemFolders = {"/usr/bin", "/usr/lib"};
        if (c.inSystemFolder) systemFolders.push_back(agent.systemFolder());
        SystemFoldersForTesting folders(systemFolders);
        EXPECT_EQ(listedAsThePasswordAgent(agent.pid), c.isAgent);
        // The program itself is the system's agent program whoever runs it.
        EXPECT_EQ(platform::DesktopWindowServer::systemPolkitAgentProgram(agent.pid).has_value(), c.isAgent || c.runAs);
    }
    if (!root) GTEST_SKIP() << "root's programs: only root can make them in a temporary folder of root's; the other cases passed";
}

TEST(DesktopWindowServer, WithoutADisplayNothingIsShownOrBroughtForward) {
    StandInAgent agent;
    ASSERT_GT(agent.pid, 0);
    platform::DesktopWindowServer server;
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    EXPECT_TRUE(server.onScreenWindows().empty());
    platform::RunningApplication application;
    application.process = {agent.pid, 0};
    EXPECT_FALSE(server.activateIgnoringOtherApps(application));
    if (display) ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
