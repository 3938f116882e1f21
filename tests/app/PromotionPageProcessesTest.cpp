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

#include "support/StartedProgram.h"
#include "support/TempRoot.h"
#include "support/WebProcesses.h"

TEST(PromotionPageProcesses, NoneOutlivesTheLastPageWhereTheSandboxIsOff) {
    TempRoot root;
    const std::string automation = root.physical() + "/automation";
    ASSERT_EQ(::mkdir(automation.c_str(), 0700), 0);
    StartedProgram program("Brisqo_Pro closing its promotion page");
    ASSERT_TRUE(program.start(BRISQO_SHEET_PRO_EXECUTABLE, {},
                              {{"QT_QPA_PLATFORM", "offscreen"},
                               {"BRISQO_ROOT", root.physical()},
                               {"BRISQO_AUTOMATION_DIR", automation},
                               {"BRISQO_TEST_SHOW", "promotion-page-closed"},
                               {"QTWEBENGINE_DISABLE_SANDBOX", "1"}},
                              {"QTWEBENGINE_CHROMIUM_FLAGS"}))
        << program.report();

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
