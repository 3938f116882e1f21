// Where the web engine runs without its sandbox (as the program does when run
// as root), no web process outlives the last promotion page: the program
// goes on without any.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/StartedProgram.h"
#include "support/TempRoot.h"
#include "support/WebProcesses.h"

namespace {

// Shows a promotion page in the program with the given environment; the
// program is to show it and end in order on SIGTERM.
void showPageAndEnd(const std::map<std::string, std::string>& sandbox) {
    TempRoot root;
    const std::string automation = root.physical() + "/automation";
    ASSERT_EQ(::mkdir(automation.c_str(), 0700), 0);
    StartedProgram program("Brisqo_Pro closing its promotion page");
    std::map<std::string, std::string> environment = {{"QT_QPA_PLATFORM", "offscreen"},
                                                      {"BRISQO_ROOT", root.physical()},
                                                      {"BRISQO_AUTOMATION_DIR", automation},
                                                      {"BRISQO_TEST_SHOW", "promotion-page-closed"}};
    environment.insert(sandbox.begin(), sandbox.end());
    std::vector<std::string> unset = {"QTWEBENGINE_CHROMIUM_FLAGS"};
    if (!sandbox.count("QTWEBENGINE_DISABLE_SANDBOX")) unset.push_back("QTWEBENGINE_DISABLE_SANDBOX");
    ASSERT_TRUE(program.start(BRISQO_SHEET_PRO_EXECUTABLE, {}, environment, unset)) << program.report();

    const std::string marker = automation + "/page-closed";
    ASSERT_TRUE(waitForCondition([&] { return ::access(marker.c_str(), F_OK) == 0 || !program.running(); }, 120))
        << "the page never loaded\n" << program.report();
    ASSERT_TRUE(program.running()) << program.report();
    size_t shown = 0;
    std::ifstream(marker) >> shown;
    EXPECT_GT(shown, 0u) << "no web process while the page showed";

    EXPECT_TRUE(waitForCondition([&] { return web_processes::below(program.pid()).empty(); }, 60))
        << web_processes::below(program.pid()).size() << " web processes left after the last page closed";
    EXPECT_TRUE(program.running()) << program.report();
    program.signal(SIGTERM);
    EXPECT_TRUE(program.waitForEnd(20)) << program.report();
    EXPECT_EQ(program.exitCode(), 0) << program.report();
}

}  // namespace

TEST(PromotionPageProcesses, NoneOutlivesTheLastPageWhereTheSandboxIsOff) {
    showPageAndEnd({{"QTWEBENGINE_DISABLE_SANDBOX", "1"}});
}

// Started as root without the sandbox switched off, the program does so
// itself: the engine, which refuses to start as root with its sandbox on
// (ending the program from inside its library), shows the page.
TEST(PromotionPageProcesses, AsRootWithoutTheSandboxVariableThePageShows) {
    if (::geteuid() != 0) GTEST_SKIP() << "the engine refuses only as root";
    showPageAndEnd({});
}
