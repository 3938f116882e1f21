/*
 * Checks that a process is named by its pid together with its start time. Real children are
 * spawned, signalled and reaped to show two things: the table and isProcessRunning drop a process
 * only once it has been reaped, and a signal reaches only the process whose start time matches.
 * The FakeProcFolder fixture points the table's reader at a temporary folder of hand-written stat
 * files. This lets the tests cover odd command names, vanished entries, non-numeric names and the
 * whole-or-nothing rule for bad records. The override must be cleared in TearDown, or later tests
 * would read the fake folder.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/ProcessTable.h"
#include "support/IdleApplication.h"

extern char** environ;

namespace fs = std::filesystem;
using platform::ProcessIdentity;

namespace {

// Spawns the idle helper with the current environment. If posix_spawn fails, the EXPECT records it
// and pid stays 0, which each caller's ASSERT_GT then stops on.
pid_t spawnIdle() {
    std::string path = idleProgramPath();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    EXPECT_EQ(posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ), 0);
    return pid;
}

// Kills and reaps the child at the end of the scope unless the test reaped it.
struct ReapsIdle {
    pid_t pid;
    ~ReapsIdle() {
        // With WNOHANG, waitpid returns 0 only for a child that has not yet been reaped. A child
        // the test already reaped makes it fail, so no kill is sent to a pid that may since have
        // been reused.
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

// Compares whole identities, so the same pid with a different start time counts as not listed.
bool listed(const std::vector<ProcessIdentity>& table, const ProcessIdentity& process) {
    return std::find(table.begin(), table.end(), process) != table.end();
}

// A stat line whose start time (field 22) is `startTime`.
std::string statLine(pid_t pid, std::string_view command, uint64_t startTime) {
    // Fields 1 to 3 are the pid, the command in parentheses and the state. The loop writes each of
    // fields 4 to 21 as its own number, so the start time falls at field 22. For example,
    // statLine(12, "plain", 500) gives "12 (plain) S 4 5 … 21 500 23 24".
    std::string line = std::to_string(pid) + " (" + std::string(command) + ") S";
    for (int field = 4; field < 22; ++field) line += " " + std::to_string(field);
    return line + " " + std::to_string(startTime) + " 23 24\n";
}

class FakeProcFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name includes this process's pid, so test runs in parallel processes do not
        // share or delete each other's folder.
        m_folder = fs::temp_directory_path() / ("brisqo-proc-" + std::to_string(getpid()));
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        platform::setProcFolderForTesting(m_folder.string());
    }
    void TearDown() override {
        platform::setProcFolderForTesting("");
        fs::remove_all(m_folder);
    }
    void add(std::string_view name, std::optional<std::string> stat) {
        fs::create_directories(m_folder / name);
        // With no stat file, the folder stands for a process that ended between the listing and
        // the read, or for an entry that is not a process.
        if (stat) std::ofstream(m_folder / name / "stat") << *stat;
    }
    fs::path m_folder;
};

}  // namespace

TEST(ProcessTable, HoldsAChildUntilItHasExitedAndBeenReaped) {
    const pid_t pid = spawnIdle();
    ASSERT_GT(pid, 0);
    ReapsIdle reaps{pid};
    // The start time is read while the child still runs. Paired with the pid, it is the identity
    // every later lookup must match.
    auto startTime = platform::processStartTime(pid);
    ASSERT_TRUE(startTime);
    const ProcessIdentity child{pid, *startTime};
    auto table = platform::processTable();
    ASSERT_TRUE(table);
    EXPECT_TRUE(listed(*table, child));
    EXPECT_TRUE(listed(*table, platform::currentProcess()));
    EXPECT_TRUE(platform::isProcessRunning(child));

    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    // Until this waitpid the killed child is a zombie. The absence checks below run only after it
    // has been reaped.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    table = platform::processTable();
    ASSERT_TRUE(table);
    EXPECT_FALSE(listed(*table, child));
    EXPECT_FALSE(platform::isProcessRunning(child));
}

// A pid with another start time names another process: the signal is not sent.
TEST(ProcessTable, SignalsReachOnlyTheProcessWithThatStartTime) {
    const pid_t pid = spawnIdle();
    ASSERT_GT(pid, 0);
    ReapsIdle reaps{pid};
    const ProcessIdentity child{pid, platform::processStartTime(pid).value_or(0)};
    // Adding 1 to the start time gives a different identity with the same pid. The call must
    // return false and leave the child running.
    EXPECT_FALSE(platform::signalProcess({pid, child.startTime + 1}, SIGTERM));
    EXPECT_TRUE(platform::isProcessRunning(child));
    EXPECT_TRUE(platform::signalProcess(child, SIGTERM));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // Once reaped, the identity names no process, so signalling fails. With {0, 0}, a plain kill
    // with pid 0 would signal the whole process group.
    EXPECT_FALSE(platform::signalProcess(child, SIGTERM));  // reaped
    EXPECT_FALSE(platform::signalProcess({0, 0}, SIGTERM));
}

TEST_F(FakeProcFolder, ReadsStartTimesAndPassesOverWhatIsNoProcess) {
    add("12", statLine(12, "plain", 500));
    // The test expects 700 here, which rules out splitting the line at the first ")" of the
    // command name.
    add("13", statLine(13, "odd) (name S 1 2", 700));  // a command name that looks like fields
    add("14", std::nullopt);                           // ended while the table was read
    // "self" and "sys" are not numeric and must be passed over. "self" duplicates pid 12's record,
    // yet 12 must appear only once.
    add("self", statLine(12, "plain", 500));
    add("sys", std::nullopt);
    auto table = platform::processTable();
    ASSERT_TRUE(table);
    // Directory order is unspecified, so the table is sorted by pid before it is compared.
    std::sort(table->begin(), table->end(), [](auto& a, auto& b) { return a.pid < b.pid; });
    EXPECT_EQ(*table, (std::vector<ProcessIdentity>{{12, 500}, {13, 700}}));
    EXPECT_EQ(platform::processStartTime(13), 700u);
    EXPECT_FALSE(platform::processStartTime(14));
}

// Whole or nothing: a table that cannot be read, or one record in it that
// cannot be, gives no table at all.
TEST_F(FakeProcFolder, GivesNothingRatherThanAPartialTable) {
    add("12", statLine(12, "plain", 500));
    // This record ends before field 22, so no start time can be read, and the whole table is
    // refused even though record 12 is fine.
    add("13", std::string("13 (cut short) S 1 2 3\n"));
    EXPECT_FALSE(platform::processTable());

    fs::remove_all(m_folder / "13");
    // Without parentheses the command cannot be located, so this record also spoils the table.
    add("13", std::string("13 no parentheses at all\n"));
    EXPECT_FALSE(platform::processTable());

    // With the folder itself gone, the listing fails and the table is refused.
    fs::remove_all(m_folder);
    EXPECT_FALSE(platform::processTable());
}
