/*
 * Checks that BSDProcess::getProcessList reports a spawned child, matched by pid and start time,
 * until the child is killed and reaped, and that it gives no list at all when the process folder
 * it reads cannot be opened.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>

#include "removal/BSDProcess.h"
#include "support/IdleApplication.h"

extern char** environ;

namespace {

// EXPECT_TRUE marks the test failed when the table could not be read, and the answer is then false
// instead of a dereference of an empty result.
bool listed(const BSDProcess::Record& process) {
    auto list = BSDProcess::getProcessList();
    EXPECT_TRUE(list);
    return list && std::find(list->begin(), list->end(), process) != list->end();
}

}  // namespace

TEST(BSDProcess, ListsARunningChildAndNotOnceItIsReaped) {
    std::string path = idleProgramPath();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    const BSDProcess::Record child{pid, platform::processStartTime(pid).value_or(0)};
    EXPECT_TRUE(listed(child));
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, nullptr, 0), pid);
    EXPECT_FALSE(listed(child));
}

TEST(BSDProcess, AnUnreadableTableGivesNothing) {
    platform::setProcFolderForTesting("/nonexistent-proc-folder");
    EXPECT_FALSE(BSDProcess::getProcessList());
    // The empty folder puts back the normal process folder, which the next check proves readable
    // again.
    platform::setProcFolderForTesting("");
    EXPECT_TRUE(BSDProcess::getProcessList());
}
