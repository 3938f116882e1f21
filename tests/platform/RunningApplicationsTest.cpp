/*
 * Checks that the platform layer lists each process started from an application bundle inside a
 * temporary root, with its bundle path, identifier, display name and icon, and leaves out every
 * other process. It also checks that termination matches a process by pid and start time, that
 * launching fails for a bundle with no runnable executable, and that a launched application's
 * standard descriptors lead to /dev/null. Every test launches through the fixture's launch(),
 * which records each started process so TearDown can kill it.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "platform/PropertyList.h"
#include "platform/RunningApplications.h"
#include "support/IdleApplication.h"
#include "support/RootThroughLink.h"
#include "support/TempRoot.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::RunningApplication;

namespace {

// Walks the full listing on every call and returns a copy of the first entry whose pid matches, or
// nullopt when none does, so a test can poll for a process appearing or vanishing.
std::optional<RunningApplication> find(pid_t pid) {
    for (auto& app : platform::runningApplications())
        if (app.process.pid == pid) return app;
    return std::nullopt;
}

class RunningApplicationsTest : public ::testing::Test {
protected:
    // Kills each recorded process with SIGKILL whether or not the test already ended it, so no
    // idle program outlives its test.
    void TearDown() override {
        for (const auto& process : m_started) platform::signalProcess(process, SIGKILL);
    }
    // A failed launch is a non-fatal expectation carrying the platform's error message; the caller
    // then gets a default identity that is not recorded for TearDown.
    platform::ProcessIdentity launch(std::string_view bundlePath) {
        auto launched = platform::launchApplication(bundlePath);
        EXPECT_TRUE(launched.ok()) << (launched.ok() ? "" : launched.error().message);
        if (!launched.ok()) return {};
        m_started.push_back(*launched);
        return *launched;
    }
    // Paths written as /Applications/... name places inside this temporary root; phys() gives the
    // real path for calls that go round the platform layer.
    TempRoot m_root;
    std::vector<platform::ProcessIdentity> m_started;
};

}  // namespace

TEST_F(RunningApplicationsTest, ListsBundleProcessesWithIdentifierNameAndIcon) {
    // expectedName traces the name fallback: Editor's display name wins, Viewer has none so its
    // bundle name is used, and Bare Tool, with an empty display name and no bundle name, falls
    // back to its folder name without ".app".
    struct Case {
        const char* bundle;
        IdleApplicationInfo info;
        const char* expectedName;
    } cases[] = {
        {"/Applications/Editor.app", {"com.example.editor", "Editor", "Text Editor"}, "Text Editor"},
        {"/Applications/Tools/Viewer.app", {"com.example.viewer", "Viewer", std::nullopt}, "Viewer"},
        {"/Users/tester/Apps/Bare Tool.app", {std::nullopt, std::nullopt, ""}, "Bare Tool"},
    };
    // Only Editor gets an icon file, so only the first case expects a non-empty iconFile.
    m_root.write("/Applications/Editor.app/Contents/Resources/Editor.icns", "icon");
    std::vector<platform::ProcessIdentity> launched;
    for (auto& c : cases) {
        makeIdleApplication(m_root, c.bundle, c.info);
        launched.push_back(launch(c.bundle));
    }
    // CFBundleIconFile without its extension.
    m_root.write("/Applications/Editor.app/Contents/Info.plist",
                 platform::toXmlPropertyList(platform::PlistDict{{"CFBundleExecutable", "Idle"},
                                                                {"CFBundleIdentifier", "com.example.editor"},
                                                                {"CFBundleDisplayName", "Text Editor"},
                                                                {"CFBundleIconFile", "Editor"}}));
    // Info.plist was replaced after the launches, so Editor's icon is found only if the listing
    // reads the plist when it runs; the icon name "Editor" then resolves to
    // Contents/Resources/Editor.icns.
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].bundle);
        auto app = find(launched[i].pid);
        ASSERT_TRUE(app);
        EXPECT_EQ(app->process, launched[i]);
        EXPECT_EQ(app->bundlePath, cases[i].bundle);
        EXPECT_EQ(app->bundleIdentifier, cases[i].info.identifier);
        EXPECT_EQ(app->localizedName, cases[i].expectedName);
        EXPECT_EQ(app->iconFile, i == 0 ? std::optional<std::string>("/Applications/Editor.app/Contents/Resources/Editor.icns")
                                        : std::nullopt);
    }
}

// The kernel names a running program with the root's links resolved: it is
// the tree's application all the same when the root is named through a link.
TEST_F(RunningApplicationsTest, AnApplicationOfARootNamedThroughALinkIsListed) {
    const RootThroughLink named(m_root);
    makeIdleApplication(m_root, "/Applications/Editor.app", {"com.example.editor", "Editor", std::nullopt});
    const platform::ProcessIdentity launched = launch("/Applications/Editor.app");
    auto app = find(launched.pid);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundlePath, "/Applications/Editor.app");
    EXPECT_EQ(app->bundleIdentifier, "com.example.editor");
}

// Only an executable at <X>.app/Contents/MacOS/<name> inside the root makes
// an application.
TEST_F(RunningApplicationsTest, ProcessesOutsideABundleAreNotListed) {
    // Writing the placeholder creates the Loose folder, which copyProgram needs as its
    // destination.
    m_root.write("/Applications/Loose/placeholder");
    ASSERT_TRUE(copyProgram(idleProgramPath(), m_root.phys("/Applications/Loose/Idle")));
    makeIdleApplication(m_root, "/Applications/Deep.app", {"com.example.deep", "Deep", std::nullopt});
    fs::create_directories(m_root.phys("/Applications/Deep.app/Contents/Helpers"));
    // A helper inside a bundle but outside Contents/MacOS, so it sits in an application's tree
    // without being its executable.
    ASSERT_TRUE(copyProgram(idleProgramPath(), m_root.phys("/Applications/Deep.app/Contents/Helpers/Idle")));
    // Three executables that must not be listed: one in a plain folder, one in a bundle's Helpers
    // folder, and the idle program at its own path outside the root.
    for (std::string path : {m_root.phys("/Applications/Loose/Idle"),
                             m_root.phys("/Applications/Deep.app/Contents/Helpers/Idle"), idleProgramPath()}) {
        SCOPED_TRACE(path);
        char* argv[] = {path.data(), nullptr};
        pid_t pid = 0;
        // Spawned directly rather than through launch(), so the fixture does not track it and the
        // loop kills and reaps it itself.
        ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
        // Once the process runs that very executable.
        EXPECT_TRUE(waitUntil([&] {
            std::error_code ec;
            // The error_code overload yields an empty path while /proc has no link yet, so the
            // wait keeps polling instead of throwing.
            return fs::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec) == fs::path(path);
        }));
        EXPECT_FALSE(find(pid));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

TEST_F(RunningApplicationsTest, TerminatingTheBundlesProcessEndsIt) {
    makeIdleApplication(m_root, "/Applications/Editor.app", {"com.example.editor", "Editor", std::nullopt});
    const auto process = launch("/Applications/Editor.app");
    auto app = find(process.pid);
    ASSERT_TRUE(app);
    // The same pid with another start time is another process: left alone.
    RunningApplication stale = *app;
    // One tick later in start time makes the identity differ from the live process even though the
    // pid matches.
    stale.process.startTime += 1;
    EXPECT_FALSE(platform::terminateApplication(stale));
    EXPECT_TRUE(platform::isProcessRunning(process));

    EXPECT_TRUE(platform::terminateApplication(*app));
    EXPECT_TRUE(waitUntil([&] { return !platform::isProcessRunning(process); }));
    EXPECT_FALSE(find(process.pid));
    // Once the process has ended, a second termination of the same identity also reports failure.
    EXPECT_FALSE(platform::terminateApplication(*app));
}

// Three ways to fail: a plist naming no executable, a bundle that does not exist, and an
// executable named by the plist but deleted.
TEST_F(RunningApplicationsTest, LaunchingABundleWithoutExecutableFails) {
    m_root.write("/Applications/Empty.app/Contents/Info.plist",
                 platform::toXmlPropertyList(platform::PlistDict{{"CFBundleIdentifier", "com.example.empty"}}));
    EXPECT_FALSE(platform::launchApplication("/Applications/Empty.app").ok());
    EXPECT_FALSE(platform::launchApplication("/Applications/Missing.app").ok());
    makeIdleApplication(m_root, "/Applications/Broken.app", {"com.example.broken", "Broken", std::nullopt});
    fs::remove(m_root.phys("/Applications/Broken.app/Contents/MacOS/Idle"));
    EXPECT_FALSE(platform::launchApplication("/Applications/Broken.app").ok());
}

// A launched application runs on its own: it holds none of the caller's
// descriptors, its outputs included, so a pipe reading the caller's output
// ends when the caller does.
TEST_F(RunningApplicationsTest, ALaunchedApplicationHoldsNoneOfTheCallersOutputs) {
    makeIdleApplication(m_root, "/Applications/Editor.app", {"com.example.editor", "Editor", std::nullopt});
    const auto process = launch("/Applications/Editor.app");
    ASSERT_NE(process.pid, 0);
    // Descriptors 0, 1 and 2 must each link to /dev/null.
    for (int fd = 0; fd <= 2; ++fd) {
        std::error_code ec;
        EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(process.pid) + "/fd/" + std::to_string(fd), ec),
                  fs::path("/dev/null"))
            << "descriptor " << fd;
    }
}
