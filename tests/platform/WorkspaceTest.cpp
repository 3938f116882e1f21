/*
 * Checks the shared workspace's requests to the desktop: which addresses it accepts, how file
 * paths become physical paths before being opened or revealed, how icons and display names come
 * from bundles and extensions, and how the login items request behaves. WorkspaceTest installs a
 * recording opener on the shared workspace before each test and removes it afterwards, so accepted
 * requests land in a list instead of reaching the desktop. DesktopOpenerTest instead clears the
 * opener and points PATH at a folder holding only a scripted xdg-open. The real launch path then
 * runs, and its failures are watched through the failure handler and the main queue.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/Dispatch.h"

#include "platform/LoginItems.h"
#include "platform/SystemLog.h"
#include "platform/Workspace.h"
#include "support/TempRoot.h"

namespace {

// Implements the three opener calls by appending one tagged string each ("url", "open" or "reveal"
// plus the target) and always succeeding, so a test can compare the exact sequence of requests.
class RecordingOpener final : public platform::WorkspaceOpener {
public:
    platform::Result<void> openURL(const std::string& url) override {
        requests.push_back("url " + url);
        return {};
    }
    platform::Result<void> openFile(const std::string& path) override {
        requests.push_back("open " + path);
        return {};
    }
    platform::Result<void> revealFile(const std::string& path) override {
        requests.push_back("reveal " + path);
        return {};
    }
    std::vector<std::string> requests;
};

class WorkspaceTest : public ::testing::Test {
protected:
    // The workspace is a process-wide singleton, so the opener is installed per test and cleared
    // in TearDown; otherwise later tests, including the desktop tests below, would still see this
    // fixture's recorder.
    void SetUp() override { workspace().setOpenerForTesting(opener); }
    void TearDown() override { workspace().setOpenerForTesting(nullptr); }
    static platform::Workspace& workspace() { return platform::Workspace::sharedWorkspace(); }
    // TempRoot maps the absolute paths used in the tests onto a physical temporary folder; phys()
    // gives the physical form the opener is expected to receive.
    TempRoot root;
    std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

}  // namespace

TEST_F(WorkspaceTest, OnlyHttpsAndMailAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    // Accepted: an https address, with the scheme in any case, that has a host, and a mailto with
    // something after the colon. Rejected: other schemes, https without "//" or without a host,
    // addresses holding a space or newline, anything not starting with the scheme, and the empty
    // string.
    for (const Case& c : {Case{"https://quorvel.com/terms", true}, Case{"HTTPS://quorvel.com", true},
                          Case{"mailto:crashes@quorvel.com?SUBJECT=a%20b", true}, Case{"http://quorvel.com", false},
                          Case{"file:///etc/passwd", false}, Case{"javascript:alert(1)", false},
                          Case{"https:quorvel.com", false}, Case{"https:///path", false},
                          Case{"https://quorvel.com/a b", false}, Case{"https://quorvel.com/\n", false},
                          Case{"mailto:", false}, Case{"-https://x", false}, Case{"quorvel.com", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        // Clearing per case makes the count below measure only this address: an accepted one
        // reaches the opener exactly once, a rejected one never.
        opener->requests.clear();
        EXPECT_EQ(workspace().openURL(c.url).ok(), c.opened);
        EXPECT_EQ(opener->requests.size(), c.opened ? 1u : 0u);
    }
}

TEST_F(WorkspaceTest, FilesAreOpenedAndRevealedByTheirPathInsideTheRoot) {
    // The name holds a space, a semicolon and $(x), and the recorded request must still match the
    // physical path character for character.
    root.write("/Users/tester/Documents/a b;$(x).txt", "x");
    ASSERT_TRUE(workspace().openFile("/Users/tester/Documents/a b;$(x).txt"));
    ASSERT_TRUE(workspace().activateFileViewerSelectingFile("/Users/tester/Documents/a b;$(x).txt"));
    const std::string physical = root.phys("/Users/tester/Documents/a b;$(x).txt");
    EXPECT_EQ(opener->requests, (std::vector<std::string>{"open " + physical, "reveal " + physical}));

    // A missing file and a relative path fail before the opener is asked, so the request count
    // stays at the two above.
    EXPECT_FALSE(workspace().openFile("/Users/tester/missing"));
    EXPECT_FALSE(workspace().openFile("relative/path"));
    EXPECT_EQ(opener->requests.size(), 2u);
}

TEST_F(WorkspaceTest, IconsAndDisplayNames) {
    // Own.app names its icon "Own" in Info.plist; the expected iconFile shows the .icns extension
    // being added and the name resolved under Contents/Resources.
    root.write("/Applications/Own.app/Contents/Info.plist",
               "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIconFile</key><string>Own</string>"
               "</dict></plist>");
    root.write("/Applications/Own.app/Contents/Resources/Own.icns", "icns");
    // Plain.app has no icon key, so it is still an application but with no icon file and an empty
    // third field.
    root.write("/Applications/Plain.app/Contents/Info.plist", "<plist version=\"1.0\"><dict/></plist>");
    root.write("/Users/tester/notes.TXT", "x");

    const auto own = workspace().iconForFile("/Applications/Own.app");
    EXPECT_EQ(own.kind, platform::WorkspaceIcon::Kind::Application);
    EXPECT_EQ(own.iconFile, "/Applications/Own.app/Contents/Resources/Own.icns");
    EXPECT_EQ(workspace().iconForFile("/Applications/Plain.app"),
              (platform::WorkspaceIcon{platform::WorkspaceIcon::Kind::Application, std::nullopt, ""}));
    EXPECT_EQ(workspace().iconForFile("/Users/tester").kind, platform::WorkspaceIcon::Kind::Folder);
    // A document carries its extension lowercased: notes.TXT gives "txt", with no icon file.
    EXPECT_EQ(workspace().iconForFile("/Users/tester/notes.TXT"),
              (platform::WorkspaceIcon{platform::WorkspaceIcon::Kind::Document, std::nullopt, "txt"}));
    EXPECT_EQ(workspace().iconForFile("/nowhere").kind, platform::WorkspaceIcon::Kind::Missing);

    // Display names drop the .app and .localized suffixes but keep an ordinary extension such as
    // .TXT.
    EXPECT_EQ(platform::Workspace::displayNameAtPath("/Applications/Own.app"), "Own");
    EXPECT_EQ(platform::Workspace::displayNameAtPath("/Users/tester/Stuff.localized"), "Stuff");
    EXPECT_EQ(platform::Workspace::displayNameAtPath("/Users/tester/notes.TXT"), "notes.TXT");
}

// The login items are managed in the session's list: it is shown in the
// file manager, and asked for without one there is an error and a log line.
TEST_F(WorkspaceTest, TheLoginItemsSettingsShowTheSessionsLoginItemsList) {
    std::vector<std::string> lines;
    // The sink captures system log lines so the test can check that exactly one line mentioning
    // the login items is written when the request fails.
    platform::setSystemLogSinkForTesting([&](const std::string& line) { lines.push_back(line); });
    // No session login item exists yet, so the request fails without asking the opener.
    EXPECT_FALSE(workspace().openLoginItemsSettings().ok());
    EXPECT_TRUE(opener->requests.empty());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("login items"), std::string::npos) << lines[0];

    // With one item inserted, the request succeeds and reveals the session's list file by its
    // physical path.
    ASSERT_TRUE(platform::insertSessionLoginItem("/Applications/Editor.app").ok());
    EXPECT_TRUE(workspace().openLoginItemsSettings().ok());
    // The sink is cleared here, while the local vector it appends to is still alive.
    platform::setSystemLogSinkForTesting(nullptr);
    EXPECT_EQ(opener->requests, std::vector<std::string>{"reveal " + root.phys(platform::sessionLoginItemsFile())});
}

namespace {

// The desktop's own opener, found on a PATH of the test's making: a stand-in
// xdg-open that ends at once with the given exit code, or none at all.
class DesktopOpenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clearing the opener makes the workspace launch the desktop's own program, which is what
        // these tests exercise.
        platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
        if (const char* path = std::getenv("PATH")) m_savedPath = path;
        m_bin = root.physical() + "/.bin";
        std::filesystem::create_directories(m_bin);
        ::setenv("PATH", m_bin.c_str(), 1);
        root.write("/Users/tester/Documents/note.txt", "x");
    }
    // PATH is process-wide; restoring it keeps later tests from running with the temporary folder
    // as their whole PATH.
    void TearDown() override { ::setenv("PATH", m_savedPath.c_str(), 1); }
    void installOpenerEndingWith(int code) {
        const std::string script = m_bin + "/xdg-open";
        // Writes a bash script that exits at once with the given code; owner_all makes it
        // executable so it can be run from PATH.
        std::ofstream(script) << "#!/bin/bash\nexit " << code << "\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    }
    TempRoot root;
    std::string m_savedPath, m_bin;
};

}  // namespace

// Whatever the request, a missing opener fails it at once and an opener that
// found nothing to open it with fails it when it ends; the handler hears
// each failure once, on the main queue, and hears nothing of a success.
TEST_F(DesktopOpenerTest, FailuresOfTheOpenerReachTheHandler) {
    using Request = std::function<platform::Result<void>(platform::Workspace::FailureHandler)>;
    // One session login item is inserted first so that the login items request gets as far as
    // launching the opener, like the other three requests.
    auto& workspace = platform::Workspace::sharedWorkspace();
    ASSERT_TRUE(platform::insertSessionLoginItem("/Applications/Editor.app").ok());
    const std::vector<std::pair<const char*, Request>> requests = {
        {"address", [&](auto failed) { return workspace.openURL("https://quorvel.com/help", failed); }},
        {"file", [&](auto failed) { return workspace.openFile("/Users/tester/Documents/note.txt", failed); }},
        {"reveal", [&](auto failed) { return workspace.activateFileViewerSelectingFile("/Users/tester/Documents/note.txt", failed); }},
        {"login items", [&](auto failed) { return workspace.openLoginItemsSettings(failed); }},
    };
    struct Case {
        const char* name;
        std::optional<int> exitCode;  // none: no xdg-open on the PATH
        bool immediateFailure, failure;
    };
    // With no script, every request fails immediately and the handler still hears once. With exit
    // 3, each request succeeds at first and the handler hears once later. With exit 0, the request
    // succeeds and the handler is never called.
    for (const Case& c : {Case{"no opener installed", std::nullopt, true, true}, Case{"nothing opens it", 3, false, true},
                          Case{"opened", 0, false, false}}) {
        // Removing the script before each case stops the previous case's exit code from carrying
        // over; std::filesystem::remove returns false rather than throwing when the file is
        // absent.
        std::filesystem::remove(m_bin + "/xdg-open");
        if (c.exitCode) installOpenerEndingWith(*c.exitCode);
        for (const auto& [what, request] : requests) {
            SCOPED_TRACE(std::string(c.name) + ", " + what);
            int heard = 0;
            const auto result = request([&](const platform::Error&) { ++heard; });
            EXPECT_EQ(result.ok(), !c.immediateFailure);
            EXPECT_EQ(heard, 0) << "the handler runs on the main queue, never inside the request";
            if (c.failure) {
                // Runs the main queue until the handler has been called, bounded by the limit of
                // 60 passed to runMainQueueUntil.
                EXPECT_TRUE(platform::runMainQueueUntil([&] { return heard > 0; }, 60));
            }
            // Draining afterwards lets any further queued call run, so the exact count below
            // catches a handler called twice or a success reported as a failure.
            platform::drainMainQueue();
            EXPECT_EQ(heard, c.failure ? 1 : 0);
        }
    }
}
