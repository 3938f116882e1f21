/*
 * Tests the launch handshake. After appWithTypeDidFinishLaunching(type), the manager posts the
 * did-finish-launching notification under that type's identifier. It then runs the start block for
 * the first ask-to-start request carrying that same identifier, but only if the request comes
 * within five seconds. The fixture installs an in-process centre, resets the manager, sets a block
 * that counts scans, and counts announcements made under type 2's identifier. The destructor
 * drains the queue, resets the manager and removes the centre, in that order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/DistributedNotificationCenter.h"
#include "platform/Dispatch.h"
#include "shell/StartScanningInLaunchedAppManager.h"
#include "ui-kit/TestClock.h"

namespace {

using Manager = StartScanningInLaunchedAppManager;

// The program's side of the handshake over the in-process centre, on the test
// clock: a sibling that hears the announcement answers after `delay` seconds.
class HandshakeTest : public ::testing::Test {
protected:
    HandshakeTest() {
        platform::setDistributedNotificationCenter(center);
        Manager::resetForTesting();
        Manager::shared().setStartScaningBlock([this] { ++scans; });
        // Listens only under type 2's identifier, so announcements for other types are not
        // counted. Type 2 has an identifier, so the dereference holds.
        m_announcements = center->addObserver(std::string(Manager::kDidFinishLaunchingNotificationName),
                                              *Manager::startScanningIdentifierWithType(2), [this] { ++announced; });
    }
    ~HandshakeTest() override {
        platform::drainMainQueue();
        Manager::resetForTesting();
        platform::setDistributedNotificationCenter(nullptr);
    }
    void ask(const std::string& identifier) {
        center->postNotificationName(Manager::kAskToStartScanningNotificationName, identifier);
        // Drains the main queue so any work queued by the request has run before the caller
        // checks.
        platform::drainMainQueue();
    }

    TestClock clock;
    std::shared_ptr<platform::InProcessDistributedNotificationCenter> center =
        std::make_shared<platform::InProcessDistributedNotificationCenter>();
    int scans = 0;
    int announced = 0;
    platform::ObserverToken m_announcements;
};

}  // namespace

TEST_F(HandshakeTest, IdentifiersOfTheFourTypes) {
    EXPECT_EQ(Manager::startScanningIdentifierWithType(1), "com.quorvel.ZelvaneIdentifierToStartScanning");
    EXPECT_EQ(Manager::startScanningIdentifierWithType(2), "com.quorvel.TrovikIdentifierToStartScanning");
    EXPECT_EQ(Manager::startScanningIdentifierWithType(3), "com.quorvel.MarlocqIdentifierToStartScanning");
    EXPECT_EQ(Manager::startScanningIdentifierWithType(4), "com.quorvel.PendrixIdentifierToStartScanning");
    // Types outside 1 to 4 have no identifier.
    EXPECT_EQ(Manager::startScanningIdentifierWithType(0), std::nullopt);
    EXPECT_EQ(Manager::startScanningIdentifierWithType(5), std::nullopt);
}

TEST_F(HandshakeTest, RequestWithinFiveSecondsRunsTheBlockOnce) {
    Manager::shared().appWithTypeDidFinishLaunching(2);
    platform::drainMainQueue();
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(Manager::shared().getLaunchedAppType(), 2);

    // 4.9 seconds is still inside the five-second window.
    clock.advance(4.9);
    ask("com.quorvel.ZelvaneIdentifierToStartScanning");
    EXPECT_EQ(scans, 0) << "another program's identifier is not for us";
    ask("com.quorvel.TrovikIdentifierToStartScanning");
    EXPECT_EQ(scans, 1);
    ask("com.quorvel.TrovikIdentifierToStartScanning");
    EXPECT_EQ(scans, 1) << "only the first request is served";
}

TEST_F(HandshakeTest, RequestAfterFiveSecondsIsIgnored) {
    Manager::shared().appWithTypeDidFinishLaunching(2);
    // 5.1 seconds is past the window, so the request that follows is dropped.
    clock.advance(5.1);
    ask("com.quorvel.TrovikIdentifierToStartScanning");
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(announced, 1);
}

TEST_F(HandshakeTest, WithoutACentreOrAnIdentifierNothingIsSaidOrHeard) {
    // Type 7 has no identifier, so nothing is announced, and a request with an empty identifier
    // does not run the block.
    Manager::shared().appWithTypeDidFinishLaunching(7);
    platform::drainMainQueue();
    ask("");
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(scans, 0);

    // Without a centre, even type 2 announces nothing.
    platform::setDistributedNotificationCenter(nullptr);
    Manager::shared().appWithTypeDidFinishLaunching(2);  // no bus: silently skipped
    platform::drainMainQueue();
    EXPECT_EQ(announced, 0);
}
