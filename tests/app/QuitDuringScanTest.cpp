// Quitting while the first scan runs: the program, on a large sample Mac,
// is told to quit at several moments of its scan and must end cleanly every
// time. Under AddressSanitizer and ThreadSanitizer a read of an object that
// exit destroyed, or a race with it, turns into a non-zero exit code.
#include <gtest/gtest.h>

#include <unistd.h>
#include <stdlib.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "sample-tree/SampleTree.h"
#include "support/ProcessSignals.h"
#include "support/StartedProgram.h"

namespace fs = std::filesystem;

namespace {


// Starts the program on the root, quits it `afterMs` after it caught SIGTERM,
// and answers its exit code (-1 when it did not end by itself) and its report.
std::pair<int, std::string> quitAfter(const std::string& root, int afterMs) {
    StartedProgram program("Brisqo_Pro quit " + std::to_string(afterMs) + " ms after start-up");
    std::map<std::string, std::string> environment{{"QT_QPA_PLATFORM", "offscreen"}, {"BRISQO_ROOT", root}};
    // As scripts/run does: the web views' sandbox refuses to run as root.
    if (::getuid() == 0) environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
    if (!program.start(BRISQO_SCANNING_PRO_EXECUTABLE, {}, environment)) return {-1, program.report()};

    // Waits for start-up to install the handler (not a measurement).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!catchesSigterm(program.pid()) && program.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!catchesSigterm(program.pid())) return {-1, "the program never caught SIGTERM\n" + program.report()};

    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    program.signal(SIGTERM);
    if (!program.waitForEnd(120)) return {-1, "the program did not end\n" + program.report()};
    return {program.exitCode().value_or(-1), program.report()};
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
