// A list change waits for another process's lock only so long: a holder
// that is stopped (Ctrl-Z) and never lets go fails the change with its name,
// leaves the list as it is, and the change goes through once it is gone.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>
#include <mutex>
#include <vector>

#include "platform/FileChangeLock.h"
#include "platform/FileManager.h"
#include "platform/LaunchdJobs.h"
#include "platform/LoginItems.h"
#include "platform/SystemLog.h"
#include "support/StoppedLockHolder.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

// Returns the text after the last '/' of the /proc/self/exe link, using readlink's count because
// it adds no terminator. If readlink fails, n is at most 0 and exe is empty. rfind then gives
// npos, npos + 1 wraps to 0, and the result is an empty string. The holder tests expect this same
// name, so the lock holder runs under this test's program.
std::string ownProgram() {
    char target[4096];
    const ssize_t n = ::readlink("/proc/self/exe", target, sizeof target - 1);
    std::string exe(target, n > 0 ? static_cast<size_t>(n) : 0);
    return exe.substr(exe.rfind('/') + 1);
}

// This is the smallest launchd job the tests add: a dictionary with only its Label.
PlistDict job(const std::string& label) { return PlistDict{{"Label", PlistValue(label)}}; }

// Turns any Result<T> into a done flag plus the error when it failed. This lets changes with
// different result types share one Case::change signature.
template <class T>
std::pair<bool, std::optional<Error>> outcome(const Result<T>& result) {
    return {result.ok(), result.ok() ? std::nullopt : std::optional<Error>(result.error())};
}

class FileChangeLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Far below the real bound, and never reached by the change that
        // finds the lock free.
        FileChangeLock::setWaitBoundForTesting(std::chrono::milliseconds(300));
        // The sink and the observer append under `mutex`, the same lock the test takes to clear
        // and read these vectors.
        setSystemLogSinkForTesting([this](const std::string& line) {
            std::lock_guard lock(mutex);
            logLines.push_back(line);
        });
        FileChangeLock::setWaitObserver([this](const FileChangeLockWait& wait) {
            std::lock_guard lock(mutex);
            waits.push_back(wait);
        });
    }
    // Undoes the three hooks so later tests run with the real wait bound, no log sink and no wait
    // observer.
    void TearDown() override {
        FileChangeLock::setWaitObserver(nullptr);
        setSystemLogSinkForTesting(nullptr);
        FileChangeLock::setWaitBoundForTesting(std::nullopt);
    }

    // The lists live at paths inside this root. root.phys() gives the matching real path, which is
    // what the holder process locks.
    TempRoot root;
    std::mutex mutex;
    std::vector<std::string> logLines;
    std::vector<FileChangeLockWait> waits;
};

}  // namespace

TEST_F(FileChangeLockTest, AStoppedHolderFailsTheChangeWithItsNameAndARetryAfterItEndsMakesIt) {
    struct Case {
        const char* list;
        std::function<std::string()> file;
        std::function<void()> prepare;
        // The change: done, or the reason it was not (none for a change
        // that answers only yes or no).
        std::function<std::pair<bool, std::optional<Error>>()> change;
    };
    // Set by the first case's prepare and read by its change, so prepare must run before change.
    uint32_t editorItem = 0;
    const Case cases[] = {
        {"session login items", sessionLoginItemsFile,
         [&] { editorItem = insertSessionLoginItem("/Applications/Editor.app").value(); },
         [&] { return outcome(removeSessionLoginItem(editorItem)); }},
        {"helper registrations",
         [&] { return root.home() + "/Library/Preferences/com.apple.smloginitems.plist"; },
         [] { ASSERT_TRUE(setLoginItemEnabled("com.example.Helper", true)); },
         [] { return std::make_pair(setLoginItemEnabled("com.example.Helper", false), std::optional<Error>()); }},
        {"user's launchd jobs", [] { return launchdJobsFile(LaunchdDomain::User); },
         [] { ASSERT_TRUE(addLaunchdJob(LaunchdDomain::User, job("com.example.agent")).ok()); },
         [] { return outcome(removeLaunchdJob(LaunchdDomain::User, "com.example.agent")); }},
        {"system's launchd jobs (a load)", [] { return launchdJobsFile(LaunchdDomain::System); },
         [] { ASSERT_TRUE(addLaunchdJob(LaunchdDomain::System, job("com.example.first")).ok()); },
         [] { return outcome(addLaunchdJob(LaunchdDomain::System, job("com.example.daemon"))); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        c.prepare();
        // Taken after prepare, so the failed change must leave exactly this content.
        const std::string before = readFile(c.file()).value();
        {
            std::lock_guard lock(mutex);
            logLines.clear();
            waits.clear();
        }
        // The holder takes the lock on the list's real file and is then stopped. holds() confirms
        // it got the lock before the change is tried.
        StoppedLockHolder holder(root.phys(c.file()));
        ASSERT_TRUE(holder.holds());
        // The expected form is "<program> (pid N)", which must appear in both the error message
        // and the first log line.
        const std::string named = ownProgram() + " (pid " + std::to_string(holder.pid()) + ")";

        auto [done, error] = c.change();
        EXPECT_FALSE(done);
        // Only cases that report an error are checked here. The helper-registration change answers
        // only true or false.
        if (error) {
            EXPECT_EQ(error->domain, kFileChangeLockErrorDomain);
            EXPECT_NE(error->message.find(c.file()), std::string::npos) << error->message;
            EXPECT_NE(error->message.find(named), std::string::npos) << error->message;
        }
        EXPECT_EQ(readFile(c.file()).value(), before);
        {
            std::lock_guard lock(mutex);
            // The user heard who held the list while the change waited, then
            // that it gave up.
            ASSERT_EQ(waits.size(), 2u);
            EXPECT_EQ(waits[0].phase, FileChangeLockWait::Phase::Waiting);
            EXPECT_EQ(waits[1].phase, FileChangeLockWait::Phase::GaveUp);
            ASSERT_TRUE(waits[0].holder);
            EXPECT_EQ(waits[0].holder->pid, holder.pid());
            EXPECT_EQ(waits[0].path, c.file());
            ASSERT_FALSE(logLines.empty());
            EXPECT_NE(logLines.front().find("waiting for " + named), std::string::npos) << logLines.front();
        }

        // Once the holder is resumed the lock comes free, so the same change must now succeed and
        // alter the file.
        holder.resume();
        auto [retried, retryError] = c.change();
        EXPECT_TRUE(retried) << (retryError ? retryError->message : "");
        EXPECT_NE(readFile(c.file()).value(), before);
    }
}

TEST_F(FileChangeLockTest, TheHolderIsTheProcessThatHasTheLockedFileOpen) {
    root.write("/Users/tester/list.plist", "<plist><array/></plist>");
    // This process's own descriptor for the file. holderOf reports only other processes, so it
    // answers none both while the file is free and while this process holds the lock.
    auto own = openItem("/Users/tester/list.plist", O_RDONLY | O_CLOEXEC, true);
    ASSERT_TRUE(own.ok());
    // Free, or held only by this process: no other holder.
    EXPECT_FALSE(FileChangeLock::holderOf(own->get()));
    {
        // The lock ends with this scope, before the holder process tries to take it.
        auto mine = FileChangeLock::lock("/Users/tester/list.plist");
        ASSERT_TRUE(mine.ok() && mine->isHeld());
        EXPECT_FALSE(FileChangeLock::holderOf(own->get()));
    }
    StoppedLockHolder holder(root.phys("/Users/tester/list.plist"));
    ASSERT_TRUE(holder.holds());
    auto found = FileChangeLock::holderOfFile("/Users/tester/list.plist");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->pid, holder.pid());
    EXPECT_EQ(found->program, ownProgram());
    holder.resume();
    // The check right after resume() expects the lock already free and no holder found.
    EXPECT_FALSE(FileChangeLock::holderOfFile("/Users/tester/list.plist"));
}
