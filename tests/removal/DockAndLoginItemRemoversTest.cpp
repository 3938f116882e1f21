// Dock tiles and login items removed one at a time, with the canned tasks
// answered by a stand-in for the task runner.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <mutex>

#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/FileChangeLock.h"
#include "platform/FileManager.h"
#include "platform/LoginItems.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "platform/RunningApplications.h"
#include "removal/BashTaskFactory.h"
#include "removal/CompoundBashScript.h"
#include "removal/CustomBashScript.h"
#include "removal/DockChanger.h"
#include "removal/SessionLoginItems.h"
#include "removal/UnifiedDocIconRemover.h"
#include "removal/UnifiedLoginItemRemover.h"
#include "support/IdleApplication.h"
#include "support/StoppedLockHolder.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

// Answers every canned task on the main queue with the outcome the test
// sets; a Dock import that succeeds loads the file into the Dock's list.
struct TaskStandIn {
    // The default answer: no errors and exit status 0, which the Dock remover takes as a saved
    // import; the failure test replaces it case by case.
    BashTaskExecutionResult outcome{true, false, std::nullopt, 0};
    // When set, this is consulted for every script instead of outcome, so a test can give each
    // attempt a different result, for example by counting calls.
    std::function<BashTaskExecutionResult(const BashScriptText&)> answer;
    // Every script seen, in start order; tests read its first argument as the imported file or as
    // the login item name tried.
    std::vector<BashScriptText> scripts;
    // Guards scripts and the call to answer inside the task starter.
    std::mutex mutex;

    // Replaces task starting for every CustomBashScript with this lambda until the destructor
    // restores it, so it must run before the code under test starts a task.
    void install() {
        CustomBashScript::setTaskStarterForTesting([this](const BashTaskFactory& factory) {
            // The built text and arguments are what the tests compare, such as the import command
            // and its $1 file.
            BashScriptText script = factory.bashScript->buildScript();
            BashTaskExecutionResult result;
            {
                std::lock_guard lock(mutex);
                scripts.push_back(script);
                result = answer ? answer(script) : outcome;
            }
            // Stands in for the effect of the real import. Only a script whose text starts with
            // the import command and whose exit status is 0 copies its first argument's plist over
            // the Dock plist. A failed import writes nothing, which the failure tests rely on when
            // they compare the file byte for byte.
            if (script.text.rfind("defaults import com.apple.dock", 0) == 0 && result.exitStatus == 0) {
                auto imported = readPropertyList(script.arguments.at(0));
                if (imported.ok()) (void)writePropertyList(DockChanger::GetInstance().pathToDockPlist(), *imported);
            }
            // The completion runs later on the main queue with a copy of the result, so callers
            // see nothing until they run that queue, as removeTile does.
            mainQueue().async([completion = factory.completion, result] { completion(result); });
        });
    }
    ~TaskStandIn() { CustomBashScript::setTaskStarterForTesting(nullptr); }
};

// A Dock item that only supplies its application path; its own remove hooks do nothing because the
// remover singleton does the work.
class DockItem : public UnifiedRemoveDocIconItem {
public:
    explicit DockItem(std::string path) : path(std::move(path)) {}
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>&) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    std::string getUnifiedRemoveDocIconItemAppPath() const override { return path; }
    std::string path;
};

// A login item carrying an optional session record and a name, the two things the login item
// remover reads.
class LoginItem : public UnifiedRemoveLoginItem {
public:
    LoginItem(std::optional<SessionLoginItemRecord> record, std::string name)
        : record(std::move(record)), name(std::move(name)) {}
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>&) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    std::optional<SessionLoginItemRecord> getSessionLoginItemRecord() const override { return record; }
    std::string getUnifiedRemoveLoginItemName() const override { return name; }
    std::optional<SessionLoginItemRecord> record;
    std::string name;
};

// Collects every completion report; the helpers wait until at least one has arrived and return the
// first.
class Listener : public UnifiedRemoveItemListener {
public:
    bool isNeedRemoveToTrash() const override { return true; }
    void onUnifiedItemRemoveCompletedWithError(const std::shared_ptr<UnifiedRemoveItem>&, bool ok,
                                               const std::optional<platform::Error>& e) override {
        std::lock_guard lock(mutex);
        results.emplace_back(ok, e);
    }
    // Read under the same lock as the writer, so polling from the main queue sees a whole update.
    size_t count() {
        std::lock_guard lock(mutex);
        return results.size();
    }
    std::mutex mutex;
    std::vector<std::pair<bool, std::optional<platform::Error>>> results;
};

// Builds a Dock tile whose file-data holds a plain path with URL string type 0; without a path the
// tile has only a label, like the spacer here.
PlistValue pathTile(std::optional<std::string> path, std::string label) {
    PlistDict data{{"file-label", PlistValue(label)}};
    if (path)
        data["file-data"] = PlistValue(PlistDict{{"_CFURLStringType", PlistValue(0)}, {"_CFURLString", PlistValue(*path)}});
    return PlistValue(PlistDict{{"tile-data", PlistValue(data)}});
}

class DockRemovalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Paths worked out before this test are dropped, so the Dock plist path is found again for
        // this test's root.
        PathsGenerator::resetForTesting();
        tasks.install();
        // The relaunch mark of earlier tests is spent.
        DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(nullptr, nullptr);
        // Foo's tile is stored in lower case, so removing /Applications/Foo.app also shows that
        // matching ignores case; the spacer has no path and must survive every removal.
        tiles = {pathTile("/applications/foo.app", "Foo"), pathTile(std::nullopt, "spacer"),
                 pathTile("/Applications/Bar.app", "Bar")};
        // The Preferences folder must exist before the Dock plist can be written into it.
        root.mkdir(root.home() + "/Library/Preferences");
        ASSERT_TRUE(writePropertyList(DockChanger::GetInstance().pathToDockPlist(),
                                      PlistValue(PlistDict{{"persistent-apps", PlistValue(tiles)},
                                                           {"tilesize", PlistValue(48)}})));
    }
    void TearDown() override {
        for (const auto& p : started) signalProcess(p, SIGKILL);
        PathsGenerator::resetForTesting();
    }

    // Runs one removal and pumps the main queue, with a bound of 30, until a report arrives; if
    // none arrives it returns failure without an error.
    std::pair<bool, std::optional<platform::Error>> removeTile(const std::string& appPath) {
        auto listener = std::make_shared<Listener>();
        UnifiedDocIconRemover::GetInstance().removeItemWithListener(std::make_shared<DockItem>(appPath), listener);
        EXPECT_TRUE(runMainQueueUntil([&] { return listener->count() > 0; }, 30));
        return listener->results.empty() ? std::make_pair(false, std::optional<platform::Error>{})
                                         : listener->results[0];
    }
    // Raw file bytes, so a failed removal can be shown to have left the file untouched, not merely
    // equal in content.
    std::string dockBytes() { return readFile(DockChanger::GetInstance().pathToDockPlist()).value(); }

    TempRoot root;
    TaskStandIn tasks;
    PlistArray tiles;
    std::vector<ProcessIdentity> started;
};

}  // namespace

// tiles[0] is stored as /applications/foo.app, yet it is the tile removed; the spacer and Bar stay
// in their order and tilesize is kept.
TEST_F(DockRemovalTest, DropsOnlyTheApplicationsTilesKeepingTheRestInOrder) {
    auto [ok, error] = removeTile("/Applications/Foo.app");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(error);
    auto dock = readPropertyListDictionary(DockChanger::GetInstance().pathToDockPlist());
    ASSERT_TRUE(dock);
    EXPECT_EQ(*plistArray(*dock, "persistent-apps"), (PlistArray{tiles[1], tiles[2]}));
    EXPECT_EQ(plistInteger(*dock, "tilesize"), 48);
    EXPECT_TRUE(DockChanger::GetInstance().isNeedRelaunchDock());
    // Exactly one task ran: the import, with the temporary copy as its first argument.
    ASSERT_EQ(tasks.scripts.size(), 1u);
    EXPECT_EQ(tasks.scripts[0].text, "defaults import com.apple.dock \"$1\"");
    // The temporary copy is gone.
    EXPECT_FALSE(fileInfo(tasks.scripts[0].arguments[0], false));
}

// Baz has no tile and fails with NoTile before any import. For Foo, an import with exit status 1,
// or a task not performed with no exit status, both fail with NotSaved. Each error names the
// application, and the file and relaunch mark stay as they were.
TEST_F(DockRemovalTest, NoTileOrAFailingImportLeavesTheListAndTheMarkAloneAndSaysWhy) {
    const std::string before = dockBytes();
    struct Case {
        const char* app;
        BashTaskExecutionResult outcome;
        DockChangeFailure why;
    };
    const Case cases[] = {
        {"/Applications/Baz.app", {true, false, std::nullopt, 0}, DockChangeFailure::NoTile},
        {"/Applications/Foo.app", {true, false, std::nullopt, 1}, DockChangeFailure::NotSaved},
        {"/Applications/Foo.app", {false, false, std::nullopt, std::nullopt}, DockChangeFailure::NotSaved},
    };
    for (const auto& c : cases) {
        // answer stays unset in this fixture, so outcome decides each case.
        tasks.outcome = c.outcome;
        auto [ok, error] = removeTile(c.app);
        EXPECT_FALSE(ok) << c.app;
        ASSERT_TRUE(error) << c.app << ": a failure without a reason";
        EXPECT_EQ(error->domain, kDockChangerErrorDomain);
        EXPECT_EQ(error->code, static_cast<int64_t>(c.why));
        EXPECT_NE(error->message.find(c.app), std::string::npos) << error->message;
        EXPECT_EQ(dockBytes(), before);
        EXPECT_FALSE(DockChanger::GetInstance().isNeedRelaunchDock());
    }
}

namespace {

// The wait for another process's lock of a list is cut short here; the
// holder below never lets go while stopped, so the change always reaches it.
struct ShortListLockWait {
    // Lives for the enclosing scope; the destructor puts back the default wait.
    ShortListLockWait() { FileChangeLock::setWaitBoundForTesting(std::chrono::milliseconds(200)); }
    ~ShortListLockWait() { FileChangeLock::setWaitBoundForTesting(std::nullopt); }
};

}  // namespace

TEST_F(DockRemovalTest, AListHeldByAStoppedRunFailsTheTileNamingTheHolderAndARetryRemovesIt) {
    ShortListLockWait shortWait;
    const std::string before = dockBytes();
    // The lock is taken on the real file behind the Dock plist's path in the root.
    StoppedLockHolder holder(root.phys(DockChanger::GetInstance().pathToDockPlist()));
    ASSERT_TRUE(holder.holds());
    auto [ok, error] = removeTile("/Applications/Foo.app");
    EXPECT_FALSE(ok);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kDockChangerErrorDomain);
    // After the shortened wait, the error names both the plist path and the holder as (pid N).
    EXPECT_NE(error->message.find(DockChanger::GetInstance().pathToDockPlist()), std::string::npos) << error->message;
    EXPECT_NE(error->message.find("(pid " + std::to_string(holder.pid()) + ")"), std::string::npos) << error->message;
    EXPECT_EQ(dockBytes(), before);
    EXPECT_TRUE(tasks.scripts.empty());  // nothing imported
    EXPECT_FALSE(DockChanger::GetInstance().isNeedRelaunchDock());

    holder.resume();
    EXPECT_TRUE(removeTile("/Applications/Foo.app").first);
    EXPECT_FALSE(DockChanger::GetInstance().isHasInDockApplicationWithPath("/Applications/Foo.app"));
}

// Both stored spellings match a path written in another case; an empty path matches nothing, even
// though the spacer tile has no path.
TEST_F(DockRemovalTest, TilesAreFoundWithoutRegardToCase) {
    auto& dock = DockChanger::GetInstance();
    EXPECT_TRUE(dock.isHasInDockApplicationWithPath("/Applications/Foo.app"));
    EXPECT_TRUE(dock.isHasInDockApplicationWithPath("/APPLICATIONS/BAR.APP"));
    EXPECT_FALSE(dock.isHasInDockApplicationWithPath("/Applications/Baz.app"));
    EXPECT_FALSE(dock.isHasInDockApplicationWithPath(""));
}

TEST_F(DockRemovalTest, TheDockIsAskedToQuitAtMostOncePerChange) {
    const std::string dockApp = "/System/Library/CoreServices/Dock.app";
    // Creates an application bundle with the Dock's bundle identifier at the Dock's path in the
    // root.
    makeIdleApplication(root, dockApp, {"com.apple.dock", "Dock", std::nullopt});
    // Records each launched process so TearDown can kill it; gives -1 when launching fails.
    auto launch = [&] {
        auto launched = launchApplication(dockApp);
        EXPECT_TRUE(launched.ok());
        if (launched.ok()) started.push_back(*launched);
        return launched.ok() ? launched->pid : -1;
    };
    // True while the pid is among the running applications.
    auto running = [](pid_t pid) {
        for (const auto& app : runningApplications())
            if (app.process.pid == pid) return true;
        return false;
    };
    ASSERT_TRUE(removeTile("/Applications/Foo.app").first);
    pid_t first = launch();
    ASSERT_TRUE(waitUntil([&] { return running(first); }));

    auto delayed = std::make_shared<CompoundBashScript>();
    int completions = 0;
    DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(delayed, [&] { ++completions; });
    EXPECT_TRUE(waitUntil([&] { return !running(first); }));

    pid_t second = launch();
    ASSERT_TRUE(waitUntil([&] { return running(second); }));
    DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(delayed, [&] { ++completions; });
    // The second call quit nothing, yet both completions have run.
    EXPECT_EQ(completions, 2);
    EXPECT_TRUE(running(second));
    EXPECT_TRUE(delayed->isEmpty());
}

namespace {

class LoginItemRemovalTest : public ::testing::Test {
protected:
    void SetUp() override { tasks.install(); }

    // Same as removeTile, for the login item remover.
    std::pair<bool, std::optional<platform::Error>> removeItem(std::optional<SessionLoginItemRecord> record,
                                                               std::string name) {
        auto listener = std::make_shared<Listener>();
        UnifiedLoginItemRemover::GetInstance().removeItemWithListener(
            std::make_shared<LoginItem>(std::move(record), std::move(name)), listener);
        EXPECT_TRUE(runMainQueueUntil([&] { return listener->count() > 0; }, 30));
        return listener->results.empty() ? std::make_pair(false, std::optional<platform::Error>{})
                                         : listener->results[0];
    }
    // The first argument of each script run, which is the name a by-name attempt tried, in attempt
    // order.
    std::vector<std::string> namesTried() {
        std::vector<std::string> names;
        for (const auto& s : tasks.scripts) names.push_back(s.arguments.at(0));
        return names;
    }

    TempRoot root;
    TaskStandIn tasks;
};

}  // namespace

// With a readable session list, the record is removed from it directly and no by-name script runs.
TEST_F(LoginItemRemovalTest, TheSessionRecordIsRemovedFirst) {
    // An Info.plist makes Foo.app a bundle on disk before its entry is added.
    root.write("/Applications/Foo.app/Contents/Info.plist", "");
    auto id = insertSessionLoginItem("/Applications/Foo.app", std::string("Foo"));
    ASSERT_TRUE(id.ok());
    SessionLoginItemRecord record{*id, std::string("/Applications/Foo.app"), "Foo"};
    auto [ok, error] = removeItem(record, "Foo.app");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(sessionLoginItemsSnapshot()->empty());
    EXPECT_TRUE(tasks.scripts.empty());
}

// The entry goes by its record even after its application is gone; Bar's entry, with a different
// unique ID, stays.
TEST_F(LoginItemRemovalTest, TheEntryIsRemovedAfterItsApplicationWentToTheTrash) {
    root.write("/Applications/Foo.app/Contents/Info.plist", "");
    root.write("/Applications/Bar.app/Contents/Info.plist", "");
    auto foo = insertSessionLoginItem("/Applications/Foo.app", std::string("Foo"));
    auto bar = insertSessionLoginItem("/Applications/Bar.app", std::string("Bar"));
    ASSERT_TRUE(foo.ok() && bar.ok());
    SessionLoginItemRecord record{*foo, std::string("/Applications/Foo.app"), "Foo"};
    // The run moved the application before it came to its login item.
    std::filesystem::remove_all(root.phys("/Applications/Foo.app"));
    auto [ok, error] = removeItem(record, "Foo.app");
    EXPECT_TRUE(ok);
    auto left = sessionLoginItemsSnapshot();
    ASSERT_TRUE(left.ok());
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(left->front().uniqueID, *bar);
    EXPECT_TRUE(tasks.scripts.empty());
}

// The record cannot be removed, so the remover falls back to names: for Foo.app it tries Foo,
// Foo.app and Foo, and for Foo just Foo twice. Every attempt fails, and the reported code is the
// first attempt's.
TEST_F(LoginItemRemovalTest, AFailedRecordIsTriedByNameAndReportsTheFirstError) {
    // A session list that cannot be read cannot be changed either.
    root.write(sessionLoginItemsFile(), "not a property list");
    SessionLoginItemRecord record{7, std::string("/Applications/Foo.app"), "Foo"};
    struct Case {
        std::string name;
        std::vector<std::string> tried;
    };
    const Case cases[] = {
        {"Foo.app", {"Foo", "Foo.app", "Foo"}},
        {"Foo", {"Foo", "Foo"}},
    };
    for (const auto& c : cases) {
        // Cleared per case so namesTried shows only this case's attempts.
        tasks.scripts.clear();
        int attempt = 0;
        tasks.answer = [&](const BashScriptText&) {
            BashTaskExecutionResult r{true, false, std::nullopt, 1};
            // Each attempt gets a lower code, -1728, -1729 and so on, so a reported -1728 can only
            // be the first attempt's error.
            r.errors = std::vector<platform::Error>{{"com.quorvel.bashtask", -1728 - attempt++, "no such item", nullptr}};
            return r;
        };
        auto [ok, error] = removeItem(record, c.name);
        EXPECT_FALSE(ok);
        EXPECT_EQ(namesTried(), c.tried);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code, -1728);
    }

    // No attempt gave an error (and an item without a name makes none).
    for (const std::string name : {"Foo.app", ""}) {
        tasks.answer = [](const BashScriptText&) { return BashTaskExecutionResult{false, false, std::nullopt, {}}; };
        auto [ok, error] = removeItem(record, name);
        EXPECT_FALSE(ok);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, "com.quorvel.loginitemsremover");
        EXPECT_NE(error->code, 0);
        EXPECT_EQ(error->message, "Could not remove login item. Error: " + std::to_string(error->code));
    }
}

// A lock held on the session list fails the item with the lock's own error, naming the file and
// the holder, and no name is tried.
TEST_F(LoginItemRemovalTest, AListHeldByAStoppedRunFailsTheItemNamingTheHolderWithoutNameAttempts) {
    ShortListLockWait shortWait;
    root.write("/Applications/Foo.app/Contents/Info.plist", "");
    auto id = insertSessionLoginItem("/Applications/Foo.app", std::string("Foo"));
    ASSERT_TRUE(id.ok());
    // A byte copy, to show the list file is left unchanged.
    const std::string before = readFile(sessionLoginItemsFile()).value();
    SessionLoginItemRecord record{*id, std::string("/Applications/Foo.app"), "Foo"};
    StoppedLockHolder holder(root.phys(sessionLoginItemsFile()));
    ASSERT_TRUE(holder.holds());
    auto [ok, error] = removeItem(record, "Foo.app");
    EXPECT_FALSE(ok);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, kFileChangeLockErrorDomain);
    EXPECT_NE(error->message.find(sessionLoginItemsFile()), std::string::npos) << error->message;
    EXPECT_NE(error->message.find("(pid " + std::to_string(holder.pid()) + ")"), std::string::npos) << error->message;
    // By name it would only wait for the same holder again.
    EXPECT_TRUE(tasks.scripts.empty());
    EXPECT_EQ(readFile(sessionLoginItemsFile()).value(), before);

    // After the holder resumes, the retry removes the entry through the record.
    holder.resume();
    EXPECT_TRUE(removeItem(record, "Foo.app").first);
    EXPECT_TRUE(sessionLoginItemsSnapshot()->empty());
}

// The first by-name attempt fails with an error and exit status 1, and the second succeeds with 0,
// so attempts stop at two and the earlier error is not reported.
TEST_F(LoginItemRemovalTest, ASuccessByNameStopsTheAttempts) {
    root.write(sessionLoginItemsFile(), "not a property list");
    int attempt = 0;
    tasks.answer = [&](const BashScriptText&) {
        return ++attempt == 2 ? BashTaskExecutionResult{true, false, std::nullopt, 0}
                              : BashTaskExecutionResult{true, false, std::vector<platform::Error>{{"x", 1, "", nullptr}}, 1};
    };
    // A record without a path, named Foo; the item itself is Foo.app.
    auto [ok, error] = removeItem(SessionLoginItemRecord{1, std::nullopt, "Foo"}, "Foo.app");
    EXPECT_TRUE(ok);
    EXPECT_FALSE(error);
    EXPECT_EQ(namesTried(), (std::vector<std::string>{"Foo", "Foo.app"}));
}
