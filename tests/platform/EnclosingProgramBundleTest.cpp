/*
 * Checks that a helper running from its login-items folder finds the program bundle around it, and
 * that this program is then listed as running at its real path. The test builds a program bundle
 * in a folder outside the TempRoot tree and nests a helper under Contents/Library/LoginItems. It
 * copies an idle executable into the program bundle. It then moves the main bundle folder between
 * the program's own executable folder and the helper. Last, it starts the program and polls
 * runningApplications for its pid.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"
#include "support/IdleApplication.h"
#include "support/TempRoot.h"

extern char** environ;

namespace fs = std::filesystem;

// A helper running from its login-items folder sees the program around it
// as a running application at its real path, outside any tree.
TEST(EnclosingProgramBundle, TheHelpersProgramCountsAsRunningAtItsRealPath) {
    TempRoot root;
    // The folder name carries this process's pid, so two test runs at the same time do not share a
    // build folder.
    const std::string host = platform::temporaryDirectory() + "/build-" + std::to_string(::getpid());
    const std::string program = host + "/Brisqo_Pro.app";
    const std::string helper = program + "/Contents/Library/LoginItems/Brisqo_Pro_Helper.app";
    fs::create_directories(helper + "/Contents/MacOS");
    fs::create_directories(program + "/Contents/MacOS");
    ASSERT_TRUE(copyProgram(idleProgramPath(), program + "/Contents/MacOS/Brisqo_Pro"));
    const std::string previous = platform::mainBundleFolder();

    platform::setMainBundleFolder(program + "/Contents/MacOS");  // not a helper: no program around it
    EXPECT_FALSE(platform::enclosingProgramBundleFolder());
    platform::setMainBundleFolder(helper);
    ASSERT_EQ(platform::enclosingProgramBundleFolder(), program);
    platform::addHostFolder(program);
    // The bundle identifier written here is the one the running-application entry must report at
    // the end.
    ASSERT_TRUE(platform::writePropertyList(program + "/Contents/Info.plist",
                                            platform::PlistDict{{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}})
                    .ok());

    std::string executable = program + "/Contents/MacOS/Brisqo_Pro";
    char* argv[] = {executable.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, executable.c_str(), nullptr, nullptr, argv, environ), 0);
    std::optional<platform::RunningApplication> found;
    // The whole list is scanned on each poll, so the last entry with the spawned pid is the one
    // kept.
    EXPECT_TRUE(waitUntil([&] {
        for (auto& app : platform::runningApplications())
            if (app.process.pid == pid) found = app;
        return found.has_value();
    }));
    // The process is ended and reaped, and the main bundle folder is restored, before any ASSERT.
    // A failing ASSERT returns early and would otherwise leave the process running or the folder
    // changed.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    platform::setMainBundleFolder(previous);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bundlePath, program);
    EXPECT_EQ(found->bundleIdentifier, "com.quorvel.Brisqo-Pro");
}
