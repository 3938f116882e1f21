// One running Brisqo_Pro per user and root: later launches hand their files
// to the running instance over its endpoint and end with 0.
#include <gtest/gtest.h>

#include <unistd.h>

#include <signal.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <string>
#include <thread>

#include "platform/FileManager.h"
#include "platform/OpenRequestEndpoint.h"
#include "platform/Root.h"
#include "support/ProcessSignals.h"
#include "support/TempRoot.h"
#include "tracking/MessageDelivery.h"
#include "tracking/MessageFolder.h"
#include "tracking/PathForRemove.h"
#include "tracking/WatcherMessage.h"
#include "tracking/WatcherSettings.h"

namespace {

bool waitFor(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void startPro(QProcess& process, const TempRoot& root, const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BRISQO_ROOT", QString::fromStdString(root.physical()));
    // As scripts/run does: the web views' sandbox refuses to run as root.
    if (::getuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(BRISQO_PRO_EXECUTABLE, arguments);
}

}  // namespace

TEST(SingleInstance, ASecondLaunchHandsItsFilesToTheRunningProgramAndEnds) {
    TempRoot root;
    QProcess first;
    startPro(first, root, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const auto address =
        message_delivery::endpointForProgram(WatcherSettings::GetInstance().getMainAppBundleID());
    // Ready once its endpoint answers (an empty request only brings it forward).
    ASSERT_TRUE(waitFor([&] { return platform::sendOpenRequest(address, {}).ok(); }, 30))
        << "the first instance never listened";

    ASSERT_TRUE(message_folder::prepare().ok());
    WatcherMessage message;
    message.setPathsForRemove(
        {PathForRemove::initWithPathTypeForBundleId(root.home() + "/.Trash/Some App.app", 0, "com.example.app")});
    const auto file = message.saveForTransmit();
    ASSERT_TRUE(file);

    for (const QStringList& arguments : {QStringList{QString::fromStdString(platform::toPhysical(*file))}, QStringList{}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QProcess second;
        startPro(second, root, arguments);
        ASSERT_TRUE(second.waitForFinished(30000));
        EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.exitCode(), 0);
    }
    // The running program read the helper's message (and so removed it).
    EXPECT_TRUE(waitFor([&] { return !platform::fileExists(*file); }, 20));
    EXPECT_EQ(first.state(), QProcess::Running);

    ASSERT_TRUE(waitFor([&] { return catchesSigterm(first.processId()); }, 20));
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
}
