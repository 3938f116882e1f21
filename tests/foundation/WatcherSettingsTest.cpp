/*
 * Tests registering the helper application as a login item through the settings singleton.
 * Registering always changes the login item state. When the program bundle holds the helper in its
 * login items folder, registering also launches it once and unregistering ends it. Each test makes
 * a program under a temporary root the main bundle; teardown kills any helper still running and
 * clears that override.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include "foundation/WatcherSettings.h"
#include "platform/Bundle.h"
#include "platform/LoginItems.h"
#include "platform/RunningApplications.h"
#include "support/IdleApplication.h"
#include "support/TempRoot.h"

namespace {

constexpr const char* kProgram = "/Applications/Brisqo Pro.app";
constexpr const char* kLoginItems = "/Applications/Brisqo Pro.app/Contents/Library/LoginItems";

class WatcherSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty Info.plist is written at the program path, and that bundle is made the main
        // bundle, so the helper is looked for inside it.
        m_root.write(std::string(kProgram) + "/Contents/Info.plist", "");
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kProgram));
    }
    void TearDown() override {
        // SIGKILL ends any helper left behind by a failing test, so later tests start with none
        // running.
        for (const auto& app : helpers()) platform::signalProcess(app.process, SIGKILL);
        platform::Bundle::setMainBundleForTesting(nullptr);
    }
    // Finds running helpers by bundle identifier rather than by path, so a helper started from
    // anywhere is counted.
    static std::vector<platform::RunningApplication> helpers() {
        std::vector<platform::RunningApplication> found;
        for (auto& app : platform::runningApplications())
            if (app.bundleIdentifier == WatcherSettings::GetInstance().getHelperAppBundleID()) found.push_back(app);
        return found;
    }
    TempRoot m_root;
};

}  // namespace

TEST_F(WatcherSettingsTest, RegisteringStartsTheHelperOnceAndUnregisteringEndsIt) {
    auto& watcher = WatcherSettings::GetInstance();
    const std::string helperID(watcher.getHelperAppBundleID());
    // Another login item of the bundle is not the helper.
    makeIdleApplication(m_root, std::string(kLoginItems) + "/Another.app", {"com.example.another", "Another", {}});
    // The helper is recognised by its identifier, so the other login item in the same folder must
    // not be returned as the helper's path.
    makeIdleApplication(m_root, std::string(kLoginItems) + "/Brisqo_Pro_Helper.app",
                        {helperID, "Brisqo Pro Helper", {}, "Brisqo_Pro_Helper"});
    EXPECT_EQ(watcher.helperBundlePath(), std::string(kLoginItems) + "/Brisqo_Pro_Helper.app");

    watcher.enableHelperInLoginItems(true);
    EXPECT_TRUE(platform::isLoginItemEnabled(helperID));
    // The launch happens asynchronously, so the test waits until exactly one helper is running.
    ASSERT_TRUE(waitUntil([] { return helpers().size() == 1; }));
    const auto first = helpers().front().process;
    EXPECT_EQ(helpers().front().bundlePath, *watcher.helperBundlePath());

    watcher.enableHelperInLoginItems(true);  // already running: no second copy
    EXPECT_EQ(helpers().size(), 1u);
    // The same process identity shows that the running helper was reused, not restarted.
    EXPECT_EQ(helpers().front().process, first);

    watcher.enableHelperInLoginItems(false);
    EXPECT_FALSE(platform::isLoginItemEnabled(helperID));
    EXPECT_TRUE(waitUntil([] { return helpers().empty(); }));
}

TEST_F(WatcherSettingsTest, WithoutAHelperInTheBundleOnlyTheRegistrationChanges) {
    auto& watcher = WatcherSettings::GetInstance();
    // With no helper in the bundle the path is empty, yet registration still toggles and nothing
    // is launched.
    EXPECT_FALSE(watcher.helperBundlePath());
    watcher.enableHelperInLoginItems(true);
    EXPECT_TRUE(platform::isLoginItemEnabled(watcher.getHelperAppBundleID()));
    EXPECT_TRUE(helpers().empty());
    watcher.enableHelperInLoginItems(false);
    EXPECT_FALSE(platform::isLoginItemEnabled(watcher.getHelperAppBundleID()));
}
