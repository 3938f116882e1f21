// One running Brisqo_Pro per user and root: later launches hand their files
// to the running instance over its endpoint and end with 0.
#include <gtest/gtest.h>

#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <functional>
#include <map>
#include <vector>
#include <string>
#include <thread>

#include "foundation/MessageDelivery.h"
#include "foundation/MessageFolder.h"
#include "foundation/PathsGenerator.h"
#include "foundation/WatcherSettings.h"
#include "platform/FileManager.h"
#include "platform/OpenRequestEndpoint.h"
#include "platform/Root.h"
#include "support/ProcessSignals.h"
#include "support/StartedProgram.h"
#include "support/TempRoot.h"
#include "tracking/PathForRemove.h"
#include "tracking/WatcherMessage.h"

namespace {

bool waitFor(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool startPro(StartedProgram& program, const TempRoot& root, const std::vector<std::string>& arguments) {
    std::map<std::string, std::string> environment{{"QT_QPA_PLATFORM", "offscreen"}, {"BRISQO_ROOT", root.physical()}};
    // As scripts/run does: the web views' sandbox refuses to run as root.
    if (::getuid() == 0) environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
    return program.start(BRISQO_PRO_EXECUTABLE, arguments, environment);
}

}  // namespace

TEST(SingleInstance, ASecondLaunchHandsItsFilesToTheRunningProgramAndEnds) {
    TempRoot root;
    // The home folder, and with it the endpoint, of this root, not one an
    // earlier test of the process left in place.
    PathsGenerator::resetForTesting();
    struct ForgetsTheHome {
        ~ForgetsTheHome() { PathsGenerator::resetForTesting(); }
    } forgetsTheHome;
    StartedProgram first("the first Brisqo_Pro");
    ASSERT_TRUE(startPro(first, root, {})) << first.report();
    const auto address =
        message_delivery::endpointForProgram(WatcherSettings::GetInstance().getMainAppBundleID());
    // Ready once its endpoint answers (an empty request only brings it forward).
    ASSERT_TRUE(waitFor([&] { return platform::sendOpenRequest(address, {}).ok(); }, 60))
        << "the first instance never listened\n" << first.report();

    ASSERT_TRUE(message_folder::prepare().ok());
    WatcherMessage message;
    message.setPathsForRemove(
        {PathForRemove::initWithPathTypeForBundleId(root.home() + "/.Trash/Some App.app", 0, "com.example.app")});
    const auto file = message.saveForTransmit();
    ASSERT_TRUE(file);

    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{platform::toPhysical(*file)}, std::vector<std::string>{}}) {
        SCOPED_TRACE(arguments.empty() ? "no files" : arguments.front());
        StartedProgram second("the second Brisqo_Pro");
        ASSERT_TRUE(startPro(second, root, arguments)) << second.report();
        ASSERT_TRUE(second.waitForEnd(60)) << second.report();
        EXPECT_EQ(second.exitCode(), 0) << second.report();
    }
    // The running program read the helper's message (and so removed it).
    EXPECT_TRUE(waitFor([&] { return !platform::fileExists(*file); }, 60));
    EXPECT_TRUE(first.running()) << first.report();

    ASSERT_TRUE(waitFor([&] { return catchesSigterm(first.pid()); }, 60)) << first.report();
    first.signal(SIGTERM);
    ASSERT_TRUE(first.waitForEnd(60)) << first.report();
    EXPECT_EQ(first.exitCode(), 0) << first.report();
}
