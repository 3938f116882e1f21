/*
 * Tests crash recording by running a helper program in a child process whose root is this test's
 * temporary directory, then inspecting what the child left. A fatal failure must end the child by
 * its own signal and leave one owner-only marker. QuorvelFallManager::takeFallRecord reads that
 * marker once and deletes it. A write to a closed pipe must stay an ordinary error, bad markers
 * must yield no record, and CacheManager's stored crash values must start at their defaults.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>

#include "foundation/CacheManager.h"
#include "foundation/PathsGenerator.h"
#include "foundation/QuorvelFallManager.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/UserDefaults.h"
#include "support/ChildRun.h"
#include "support/Sanitizers.h"
#include "support/TempRoot.h"

namespace {

class CrashWatchTest : public ::testing::Test {
protected:
    // Path and defaults caches are reset on both sides, so values cached by other tests are not
    // reused here and these do not leak out.
    void SetUp() override {
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
    }
    void TearDown() override {
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
    }
    ChildRun crash(const std::string& mode) {
        // BRISQO_ROOT points the child at the same root, by its physical path, that the test then
        // reads.
        return runChildProgram(BRISQO_CRASH_PROGRAM, {mode}, {"BRISQO_ROOT=" + root.physical()});
    }
    TempRoot root;
};

}  // namespace

TEST_F(CrashWatchTest, AFatalFailureEndsByItsSignalAndLeavesOneMarker) {
    BRISQO_SKIP_WHEN_SANITIZED();
    struct Case {
        const char* mode;
        int signal;
        bool isSignal;
        const char* reason;
    };
    // throw-thread is recorded as no signal, with its reason text, yet the process still ends by
    // SIGABRT, which is also the stored signo.
    for (const Case& c : {Case{"segv", SIGSEGV, true, ""}, Case{"abort", SIGABRT, true, ""},
                          Case{"throw-thread", SIGABRT, false, "worker gave up"}}) {
        SCOPED_TRACE(c.mode);
        // The handler reads the precise clock; time() reads the kernel's
        // coarse one, which may still show the second before.
        const auto seconds = [] {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            return int64_t(now.tv_sec);
        };
        // before and after bracket the child's run; the time recorded in the handler must fall
        // between them.
        const int64_t before = seconds();
        const ChildRun run = crash(c.mode);
        const int64_t after = seconds();
        ASSERT_TRUE(WIFSIGNALED(run.status)) << describe(run);
        EXPECT_EQ(WTERMSIG(run.status), c.signal);

        const std::string marker = QuorvelFallManager::markerPath();
        const auto info = platform::fileInfo(marker, false);
        ASSERT_TRUE(info && info->isRegular());
        // Exactly owner read and write, with nothing for group or others.
        EXPECT_EQ(std::filesystem::status(platform::toPhysical(marker)).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

        const auto record = QuorvelFallManager::takeFallRecord();
        ASSERT_TRUE(record);
        EXPECT_EQ(record->isSignal, c.isSignal);
        EXPECT_EQ(record->signo, c.signal);
        EXPECT_EQ(record->reason, c.reason);
        EXPECT_FALSE(record->frames.empty());
        // The moment of the crash, taken in the handler.
        ASSERT_TRUE(record->time && record->uptime);
        EXPECT_GE(*record->time, before);
        EXPECT_LE(*record->time, after);
        EXPECT_GT(*record->uptime, 0);
        // One take consumes the marker, so a second take returns nothing.
        EXPECT_FALSE(platform::fileInfo(marker, false)) << "taken once";
        EXPECT_FALSE(QuorvelFallManager::takeFallRecord());
    }
}

TEST_F(CrashWatchTest, AWriteToAClosedPipeIsAnErrorNotACrash) {
    const ChildRun run = crash("pipe");
    ASSERT_TRUE(WIFEXITED(run.status)) << describe(run);
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << describe(run);
    // The child reported EPIPE and exited with 0, so the write did not kill it, and no marker was
    // written.
    EXPECT_EQ(run.output, "EPIPE\n");
    EXPECT_FALSE(platform::fileInfo(QuorvelFallManager::markerPath(), false));
}

TEST_F(CrashWatchTest, AMarkerThatIsNoRegularFileOfOursIsRemovedUnread) {
    const std::string marker = QuorvelFallManager::markerPath();
    // The marker is replaced by a link to a file outside the root. The take gives no record and
    // deletes the link itself, not its target.
    root.symlink(marker, "/etc/passwd");
    EXPECT_FALSE(QuorvelFallManager::takeFallRecord());
    EXPECT_FALSE(platform::fileInfo(marker, false));
    EXPECT_TRUE(platform::fileInfo("/etc/passwd", false)) << "the link's target stays";

    // 300 KiB of content is refused, and so is text that does not parse.
    root.write(marker, std::string(300 * 1024, 'x'));
    EXPECT_FALSE(QuorvelFallManager::takeFallRecord()) << "too large";
    root.write(marker, "garbage\n");
    EXPECT_FALSE(QuorvelFallManager::takeFallRecord());
}

TEST_F(CrashWatchTest, TheStoredValuesDefaultAndCount) {
    // These defaults hold because SetUp resets the stored values. Two increments from 0 give 2.
    EXPECT_FALSE(CacheManager::sendCrashReportsDisabled());
    EXPECT_EQ(CacheManager::crashesCount(), 0u);
    CacheManager::incrementCrashesCount();
    CacheManager::incrementCrashesCount();
    EXPECT_EQ(CacheManager::crashesCount(), 2u);
    CacheManager::setSendCrashReportsDisabled(true);
    EXPECT_TRUE(CacheManager::sendCrashReportsDisabled());
}
