/*
 * Runs HelperAppDelegate on a temporary home whose .Trash holds one app at launch, with a hook
 * that records each reported bundle path. File-system events arrive in real time while the
 * delegate's delays run on a manual clock, so the helpers wait briefly for events and then move
 * the clock. The tests check that apps present at launch are not reported, that arrivals are
 * reported once after a quiet delay, which apps in folders are found, and that command files turn
 * exclusions on and off.
 */
#include <gtest/gtest.h>

#include "QtTestApp.h"

#include "foundation/FileMessage.h"
#include "foundation/MessageFolder.h"
#include "foundation/PathsGenerator.h"
#include "helper/HelperAppDelegate.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "support/TempRoot.h"

namespace {

class TrashWatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        qtTestApp();
        PathsGenerator::resetForTesting();
        ::unsetenv("XDG_RUNTIME_DIR");
        m_trash = m_root.home() + "/.Trash";
        m_root.mkdir(m_trash);
        // Old.app is made before launch, so it is part of what lay there at start-up.
        makeApp(m_trash + "/Old.app", "com.example.old");
        platform::setClock(m_clock);
        m_delegate = std::make_shared<HelperAppDelegate>();
        // The hook and the clock are set before launching, so every report and delay passes
        // through them.
        m_delegate->setShowAppForTesting(
            [this](const std::shared_ptr<platform::Bundle>& b) { m_reported.push_back(b->bundlePath()); });
        m_delegate->applicationDidFinishLaunching();
    }
    void TearDown() override {
        // The delegate is dropped and its queued work drained while the manual clock is still
        // installed.
        m_delegate.reset();
        platform::drainMainQueue();
        platform::setClock(nullptr);
        PathsGenerator::resetForTesting();
    }
    void makeApp(const std::string& path, const std::string& id) {
        m_root.mkdir(path + "/Contents");
        platform::writePropertyList(path + "/Contents/Info.plist", platform::PlistDict{{"CFBundleIdentifier", id}});
    }
    // Lets the watcher's events arrive, then the clock run past the delay.
    void settle(double seconds) {
        // Half a real second for events, then the clock move, then a tenth of a second for
        // whatever the move made due.
        platform::runMainQueueUntil([] { return false; }, 0.5);
        m_clock->advance(platform::Seconds(seconds));
        platform::runMainQueueUntil([] { return false; }, 0.1);
    }
    // The watcher's events arrive in real time, its delays run on the test
    // clock: moves the clock on in small steps until `count` reports are in.
    bool reportsReach(size_t count) {
        return platform::runMainQueueUntil(
            [&] {
                if (m_reported.size() >= count) return true;
                m_clock->advance(platform::Seconds(0.1));
                return false;
            },
            30);
    }
    void sendCommand(const std::shared_ptr<FileMessage>& message) {
        m_delegate->applicationOpenFile(*message->saveToFile());
    }
    TempRoot m_root;
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    std::string m_trash;
    std::shared_ptr<HelperAppDelegate> m_delegate;
    std::vector<std::string> m_reported;
};

}  // namespace

TEST_F(TrashWatchTest, ArrivalsAreReportedOnceAfterTheQuietDelay) {
    settle(3);
    EXPECT_TRUE(m_reported.empty());  // what lay there at start-up is not news
    for (const char* name : {"A.app", "B.app", "C.app"}) makeApp(m_trash + "/" + name, std::string("com.example.") + name);
    makeApp(m_trash + "/Own.app", "com.quorvel.Brisqo-Pro");
    platform::runMainQueueUntil([] { return false; }, 0.5);
    // Nothing is reported after 1.9 s on the clock, so the quiet delay is longer than that.
    m_clock->advance(platform::Seconds(1.9));
    platform::runMainQueueUntil([] { return false; }, 0.1);
    EXPECT_TRUE(m_reported.empty());
    ASSERT_TRUE(reportsReach(3));
    settle(3);
    // Three seconds later the list still holds A, B and C once each, in arrival order, and nothing
    // for Own.app.
    EXPECT_EQ(m_reported, (std::vector<std::string>{m_trash + "/A.app", m_trash + "/B.app", m_trash + "/C.app"}));
}

TEST_F(TrashWatchTest, FolderOfTwoAppsIsReportedTwiceAndNestedAppsNever) {
    makeApp(m_trash + "/Folder/One.app", "com.example.one");
    makeApp(m_trash + "/Folder/Two.app", "com.example.two");
    makeApp(m_trash + "/Folder/Two.app/Contents/Inner.app", "com.example.inner");
    makeApp(m_trash + "/Folder/Sub/Deep.app", "com.example.deep");
    // The first two reports are Folder's own apps; Inner.app, inside Two.app, never appears.
    ASSERT_TRUE(reportsReach(2));
    EXPECT_EQ(m_reported, (std::vector<std::string>{m_trash + "/Folder/One.app", m_trash + "/Folder/Two.app"}));
    ASSERT_TRUE(reportsReach(6));
    settle(3);
    EXPECT_EQ(m_reported, (std::vector<std::string>{m_trash + "/Folder/One.app", m_trash + "/Folder/Two.app",
                                                    m_trash + "/Folder/One.app", m_trash + "/Folder/Two.app",
                                                    m_trash + "/Folder/Sub/Deep.app", m_trash + "/Folder/Sub/Deep.app"}));
    // (Sub is searched on its own as well as inside Folder; the window ignores repeats.)
}

TEST_F(TrashWatchTest, CommandsFilterTheProgramsOwnRemovals) {
    m_delegate->applicationOpenFile("/");  // the start-up request: no effect
    EXPECT_TRUE(m_delegate->excluders().empty());
    // Two paths give one excluder: "/" makes none.
    sendCommand(FileMessage::CreateMessageForHelperToExcludeRemovedPaths(std::vector<std::string>{"/Applications/Some App.app", "/"}));
    ASSERT_EQ(m_delegate->excluders().size(), 1u);
    makeApp(m_trash + "/Some App 2.app", "com.example.some");
    makeApp(m_trash + "/Some Application.app", "com.example.someapplication");
    // Both new names begin with "Some App", and neither is reported after 2.1 s.
    settle(2.1);
    EXPECT_TRUE(m_reported.empty());

    sendCommand(FileMessage::CreateMessageForHelperToCancelExcludeRemovedPaths());
    m_clock->advance(platform::Seconds(3));
    platform::drainMainQueue();
    sendCommand(FileMessage::CreateMessageForHelperToExcludeRemovedPaths(std::vector<std::string>{"/Applications/Later.app"}));
    // Three seconds after the cancel, the cancelled excluder still stands beside the new one.
    EXPECT_EQ(m_delegate->excluders().size(), 2u);
    m_clock->advance(platform::Seconds(2.1));
    platform::drainMainQueue();
    // Another 2.1 s takes away only the cancelled one; the survivor's prefix is the app's name
    // without folder or ".app".
    ASSERT_EQ(m_delegate->excluders().size(), 1u);
    EXPECT_EQ(m_delegate->excluders().front()->prefix(), "Later");
    auto names = platform::contentsOfDirectory(message_folder::path());
    EXPECT_TRUE(names.ok() && names->empty());  // every command file was consumed
}
