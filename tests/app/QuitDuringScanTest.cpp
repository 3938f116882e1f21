// Quitting while the first scan runs: the program, on a large sample Mac,
// is told to quit at several moments of its scan and must end cleanly every
// time. Under AddressSanitizer and ThreadSanitizer a read of an object that
// exit destroyed, or a race with it, turns into a non-zero exit code.
#include <gtest/gtest.h>

#include <unistd.h>
#include <stdlib.h>

#include <signal.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "sample-tree/SampleTree.h"
#include "support/ProcessSignals.h"

namespace fs = std::filesystem;

namespace {


// Starts the program on the root, quits it `afterMs` after it caught SIGTERM,
// and answers its exit code (-1 when it did not end normally) and its errors.
std::pair<int, std::string> quitAfter(const std::string& root, int afterMs) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("BRISQO_ROOT", QString::fromStdString(root));
    // As scripts/run does: the web views' sandbox refuses to run as root.
    if (::getuid() == 0) env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(BRISQO_SCANNING_PRO_EXECUTABLE, {});
    if (!process.waitForStarted(10000)) return {-1, "the program did not start"};

    // Waits for start-up to install the handler (not a measurement).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!catchesSigterm(process.processId()) && process.state() == QProcess::Running &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!catchesSigterm(process.processId())) return {-1, "the program never caught SIGTERM"};

    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    ::kill(pid_t(process.processId()), SIGTERM);
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return {-1, "the program did not end"};
    }
    const std::string errors = process.readAllStandardError().toStdString();
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, errors};
}

}  // namespace

// The scan starts on the first turn of the event loop; the quit comes before
// its first block, while the applications are searched, while the files are
// placed and while sizes are measured. On a tree that no scan finishes in the
// time, every quit also finds the work queues busy.
TEST(QuitDuringScan, EndsCleanlyAtEveryMoment) {
    std::string folder = (fs::temp_directory_path() / "brisqo-quit-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    std::string error;
    ASSERT_TRUE(generateLargeMac(folder + "/root", 80, {}, &error)) << error;
    for (int afterMs : {0, 20, 100, 300, 800, 1500}) {
        SCOPED_TRACE("quit " + std::to_string(afterMs) + " ms after start-up");
        auto [status, errors] = quitAfter(folder + "/root", afterMs);
        EXPECT_EQ(status, 0) << errors;
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
}
