// SIGTERM (a logout, a shutdown, a kill) ends the program promptly whatever
// waits for an answer: each kind of sheet, alert and panel the program shows
// is left open, and the program must end on the signal rather than wait for
// the answer (gone well within a logout's patience, on a loaded machine and
// under the sanitizers too), with exit code 0, and without a word from Qt
// about timers used
// from a thread it does not know (an object with a timer outliving the
// application, destroyed by the process's exit).
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "SampleTree.h"
#include "support/ProcessSignals.h"
#include "support/StartedProgram.h"
#include "support/TempRoot.h"

namespace {

struct ShownCase {
    const char* kind;        // what the program shows (BRISQO_TEST_SHOW)
    const char* windowName;  // the open window's name in the automation report
    bool onSampleMac = false;  // it needs applications to show
};

const ShownCase kShown[] = {
    {"scan-all-question", "CloseAlertForRemoveFromNotificationWC"},
    {"alert-sheet", "TestAlertSheet"},
    {"modal-alert", "TestModalAlert"},
    {"platform-alert-sheet", "ColoredAlert"},
    {"folder-panel", "FolderOpenPanel"},
    {"report-save-panel", "reportSavePanel"},
    {"open-app-panel", "OpenAppPanel"},
    {"preferences", "uaid:PreferencesWindow"},
    {"promotion-page", "PellomarWindow"},
    // A popover reports its closing to the list that opened it: the
    // program's end must not bring that report to a list half gone.
    {"group-popover", "PopoverWithMessage", true},
};

bool waitFor(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool listsWindow(const std::string& report, const std::string& name) {
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);)
        if (line == name) return true;
    return false;
}

void PrintTo(const ShownCase& shown, std::ostream* out) { *out << shown.kind; }

class EndsOnSigterm : public ::testing::TestWithParam<ShownCase> {};

}  // namespace

TEST_P(EndsOnSigterm, WhileItWaitsForAnAnswer) {
    const ShownCase& shown = GetParam();
    TempRoot root;
    // The program's automation hook reports its open windows here.
    const std::string automation = root.physical() + "/automation";
    ASSERT_EQ(::mkdir(automation.c_str(), 0700), 0);
    if (shown.onSampleMac) {
        SampleTreeOptions options;
        options.userName = root.userName();
        std::string error;
        ASSERT_TRUE(generateSampleMac(root.physical(), options, &error)) << error;
    }
    StartedProgram program("Brisqo_Pro showing " + std::string(shown.kind));
    std::map<std::string, std::string> environment{
        {"QT_QPA_PLATFORM", "offscreen"},
        {"BRISQO_ROOT", root.physical()},
        {"BRISQO_AUTOMATION_DIR", automation},
        {"BRISQO_TEST_SHOW", shown.kind},
    };
    // As scripts/run does: the web views' sandbox refuses to run as root.
    if (::getuid() == 0) environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
    ASSERT_TRUE(program.start(BRISQO_SHEET_PRO_EXECUTABLE, {}, environment)) << program.report();

    const std::string windows = automation + "/Brisqo_Pro.windows";
    ASSERT_TRUE(waitFor(
        [&] {
            std::ifstream in(windows);
            std::stringstream text;
            text << in.rdbuf();
            return listsWindow(text.str(), shown.windowName) || !program.running();
        },
        120))
        << shown.windowName << " never showed";
    ASSERT_TRUE(program.running()) << program.report();
    ASSERT_TRUE(listsWindow([&] {
        std::ifstream in(windows);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }(), shown.windowName)) << program.report();
    ASSERT_TRUE(catchesSigterm(program.pid()));

    program.signal(SIGTERM);
    // Not a measurement: a program that waited for the answer would never
    // end; one that ends may take seconds to close a web page's processes
    // on a loaded machine.
    EXPECT_TRUE(program.waitForEnd(60)) << "still running 60 s after SIGTERM\n" << program.report();
    EXPECT_EQ(program.exitCode(), 0) << program.report();
    const std::string output = program.report();
    for (const char* warning : {"QBasicTimer", "Timers cannot", "QObject::startTimer", "QObject::killTimer"})
        EXPECT_EQ(output.find(warning), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(EachKind, EndsOnSigterm, ::testing::ValuesIn(kShown), [](const auto& info) {
    std::string name;
    for (const char* c = info.param.kind; *c; ++c)
        if (*c != '-') name += *c;
    return name;
});
