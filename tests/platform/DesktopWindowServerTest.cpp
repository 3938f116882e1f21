// The session's password prompt: its agent process is found by program name
// and, without a display, nothing is listed or brought forward.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/DesktopWindowServer.h"
#include "platform/Dispatch.h"

extern char** environ;

namespace {

TEST(DesktopWindowServer, KnowsThePolkitAgentsOfTheCommonDesktops) {
    for (const char* agent : {"polkit-gnome-authentication-agent-1", "polkit-kde-authentication-agent-1", "lxpolkit",
                              "mate-polkit", "xfce-polkit", "lxqt-policykit-agent"})
        EXPECT_TRUE(platform::DesktopWindowServer::isPolkitAgentProgramName(agent)) << agent;
    for (const char* other : {"", "polkit", "gnome-shell", "pkexec", "polkitd", "lxpolkit2"})
        EXPECT_FALSE(platform::DesktopWindowServer::isPolkitAgentProgramName(other)) << other;
}

// A stand-in agent: "sleep" started under an agent's name; ended however the
// test ends.
struct StandInAgent {
    pid_t pid = -1;
    std::filesystem::path folder;
    StandInAgent() {
        folder = std::filesystem::temp_directory_path() / ("brisqo-agent-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto program = folder / "polkit-gnome-authentication-agent-1";
        std::filesystem::create_symlink("/bin/sleep", program);
        const std::string path = program.string();
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>("60"), nullptr};
        if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) pid = -1;
    }
    ~StandInAgent() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

TEST(DesktopWindowServer, ThePasswordAgentIsTheRunningPolkitAgent) {
    StandInAgent agent;
    ASSERT_GT(agent.pid, 0);
    platform::DesktopWindowServer server;
    auto found = [&] {
        const auto agents = server.runningApplicationsWithBundleIdentifier(
            platform::DesktopWindowServer::kPasswordAgentBundleIdentifier);
        return std::any_of(agents.begin(), agents.end(), [&](const platform::RunningApplication& a) {
            return a.process.pid == agent.pid && a.bundleIdentifier == "com.apple.SecurityAgent";
        });
    };
    // The child takes its name when it has started the program.
    EXPECT_TRUE(platform::runMainQueueUntil(found, 20.0)) << "the stand-in agent was not found";

    // No display here: no windows, nothing comes forward.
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
