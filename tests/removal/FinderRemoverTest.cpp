// The Finder removers: which script they run, over which paths, and what they
// report; the scripts are caught before they start.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/UserDefaults.h"
#include "platform/WindowList.h"
#include "removal/BashTaskFactory.h"
#include "removal/FinderRemoverItem.h"
#include "removal/FinderRemoverPermanent.h"
#include "removal/FinderRemoverToTrash.h"
#include "removal/MoveToTrashUsingFinderBashScript.h"
#include "removal/MoveToTrashUsingShellBashScript.h"
#include "removal/RemovePermanentlyBashScript.h"
#include "settings/UserDefaultsSettings.h"
#include "support/TempRoot.h"

namespace {

// Writes down every report as one line.
struct RecordingListener : FinderRemoverListener {
    // One line per report, in arrival order; tests compare the whole list.
    std::vector<std::string> calls;
    void onUserWasnotAllowedExecuteRemover(const std::shared_ptr<FinderRemover>&,
                                           const std::optional<platform::Error>&) override {
        calls.push_back("not allowed");
    }
    void onUserNotGrantedControlToFinder(const std::shared_ptr<FinderRemover>&, const platform::Error& e) override {
        // The code lets a test tell which error record was read.
        calls.push_back("not granted " + std::to_string(e.code));
    }
    void onRemoverDidRemove(const std::shared_ptr<FinderRemover>&,
                            const std::vector<std::shared_ptr<FinderRemoverItem>>& items) override {
        std::string line = "removed";
        // Each removed item's last path component, or - without a path; items sharing a path each
        // appear.
        for (const auto& item : items) line += " " + platform::lastPathComponent(item->path().value_or("-"));
        calls.push_back(line);
    }
    void onRemoverFinished(const std::shared_ptr<FinderRemover>&) override { calls.push_back("finished"); }
};

// Tasks are caught in started instead of running, so each test finishes a script by hand through
// deliver; TearDown drains the main queue before the settings and root go.
class FinderRemovers : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<TempRoot>("tester");
        resetSettings();
        FinderRemover::setTaskStarterForTesting([this](const BashTaskFactory& factory) { started.push_back(factory); });
        listener = std::make_shared<RecordingListener>();
    }
    void TearDown() override {
        FinderRemover::setTaskStarterForTesting({});
        platform::drainMainQueue();
        resetSettings();
        root.reset();
    }
    // Both the standard defaults and the settings singleton are reset, so one case's remove mode
    // cannot leak into the next.
    static void resetSettings() {
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    // nullopt leaves the mode unset, to test the default.
    static void setRemoveMode(std::optional<int64_t> mode) {
        if (mode) UserDefaultsSettings::GetInstance().removeMode()->setValue(*mode);
    }
    // Writes ~/Docs/<name>, with its name as content, and returns an item for it.
    std::shared_ptr<FinderRemoverItem> file(const std::string& name) {
        const std::string path = root->home() + "/Docs/" + name;
        root->write(path, name);
        return std::make_shared<FinderRemoverItem>(path);
    }
    // The caught script's result, delivered as the shell task would.
    void deliver(size_t task, BashTaskExecutionResult result) {
        ASSERT_LT(task, started.size());
        started[task].completion(std::move(result));
        platform::drainMainQueue();
    }
    // A result with taskPerformed as given and an error list only when codes are given, each
    // record refused with its code.
    static BashTaskExecutionResult performed(std::vector<int64_t> errorCodes = {}, bool taskPerformed = true) {
        BashTaskExecutionResult result;
        result.taskPerformed = taskPerformed;
        if (!errorCodes.empty()) {
            result.errors.emplace();
            for (auto code : errorCodes) result.errors->push_back({"com.quorvel.bashtask", code, "refused", nullptr});
        }
        return result;
    }

    std::unique_ptr<TempRoot> root;
    std::vector<BashTaskFactory> started;
    std::shared_ptr<RecordingListener> listener;
};

TEST_F(FinderRemovers, TheRemoveModeChoosesTheTrashScriptAndDeletingAlwaysTakesTheDeleteScript) {
    struct Case {
        std::optional<int64_t> mode;
        bool permanently;
        std::string script;
    };
    // An unset mode and modes 1 and 7 take the shell Trash script, and only 0 takes the Finder
    // one; deleting takes the delete script whatever the mode.
    const std::vector<Case> cases = {
        {std::nullopt, false, "shell"}, {0, false, "finder"}, {1, false, "shell"}, {7, false, "shell"},
        {0, true, "delete"},            {1, true, "delete"},
    };
    for (const auto& c : cases) {
        resetSettings();
        setRemoveMode(c.mode);
        started.clear();
        std::shared_ptr<FinderRemover> remover;
        if (c.permanently)
            remover = std::make_shared<FinderRemoverPermanent>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        else
            remover = std::make_shared<FinderRemoverToTrash>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        ASSERT_TRUE(remover->add(file("a.txt")));
        ASSERT_TRUE(remover->start());
        ASSERT_EQ(started.size(), 1u);
        const auto& script = started[0].bashScript;
        std::string kind = std::dynamic_pointer_cast<MoveToTrashUsingFinderBashScript>(script)   ? "finder"
                           : std::dynamic_pointer_cast<MoveToTrashUsingShellBashScript>(script) ? "shell"
                           : std::dynamic_pointer_cast<RemovePermanentlyBashScript>(script)     ? "delete"
                                                                                                : "other";
        EXPECT_EQ(kind, c.script) << "mode " << c.mode.value_or(-1) << (c.permanently ? " deleting" : " to Trash");
        EXPECT_FALSE(started[0].timeout) << "a privileged script is never cut short";
        // Finishes this remover before the next case resets the settings.
        deliver(0, performed());
    }
}

// a is given twice, and one path is missing: the script gets a and b once each, in first-seen
// order. a is removed before the result comes, so both items holding its path report removed; b is
// still on disk and is not reported.
TEST_F(FinderRemovers, APathGivenTwiceIsMovedOnceAndAMissingOneIsLeftOut) {
    auto a = file("a.txt");
    auto again = std::make_shared<FinderRemoverItem>(*a->path());
    auto b = file("b.txt");
    auto missing = std::make_shared<FinderRemoverItem>(root->home() + "/Docs/missing.txt");
    auto remover = std::make_shared<FinderRemoverToTrash>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    ASSERT_TRUE(remover->addItems({a, missing, again, b}));
    ASSERT_TRUE(remover->start());
    ASSERT_EQ(started.size(), 1u);
    auto script = std::dynamic_pointer_cast<MoveToTrashUsingShellBashScript>(started[0].bashScript);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->paths(), (std::vector<std::string>{*a->path(), *b->path()}));
    // The user whose uid and ~/.Trash the shell script uses.
    const auto user = MoveToTrashUsingShellBashScript::currentUser();
    EXPECT_EQ(user.uid, ::getuid());
    EXPECT_EQ(user.trashFolder, root->home() + "/.Trash");

    ASSERT_TRUE(platform::removeItem(*a->path()));
    deliver(0, performed());
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"removed a.txt a.txt", "finished"}))
        << "both items of the moved path are gone; the missing one stays failed";
}

// The script keeps every referenced path, duplicates and order included (b, a, b), while its
// single privileged remove request lists each path once: b, a.
TEST_F(FinderRemovers, TheDeletingScriptNamesEveryReferencedPathInOrder) {
    auto a = file("a.txt");
    auto b = file("b.txt");
    auto remover = std::make_shared<FinderRemoverPermanent>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    ASSERT_TRUE(remover->addItems({b, a, b}));
    ASSERT_TRUE(remover->start());
    auto script = std::dynamic_pointer_cast<RemovePermanentlyBashScript>(started.at(0).bashScript);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->paths(), (std::vector<std::string>{*b->path(), *a->path(), *b->path()}));
    const auto steps = script->buildRootSteps();
    ASSERT_EQ(steps.size(), 1u);
    ASSERT_TRUE(steps[0].request);
    EXPECT_EQ(steps[0].request->operation, RootHelperProtocol::Operation::Remove);
    EXPECT_EQ(steps[0].request->paths, (std::vector<std::string>{*b->path(), *a->path()}));
}

TEST_F(FinderRemovers, TheScriptOutcomeGivesTheRefusalsThenTheRemovedItemsThenTheEnd) {
    struct Case {
        bool permanently;
        BashTaskExecutionResult result;
        std::vector<std::string> calls;
    };
    const std::vector<Case> cases = {
        {false, performed(), {"removed", "finished"}},
        {false, performed({-1743}, false), {"not allowed", "not granted -1743", "removed", "finished"}},
        {false, performed({-1743}), {"not granted -1743", "removed", "finished"}},
        {false, performed({}, false), {"not allowed", "removed", "finished"}},
        // Only the first error record counts.
        {false, performed({1, -1743}), {"removed", "finished"}},
        // The deleting script's errors are not examined.
        {true, performed({-1743}, false), {"not allowed", "removed", "finished"}},
    };
    for (const auto& c : cases) {
        started.clear();
        listener->calls.clear();
        std::shared_ptr<FinderRemover> remover;
        if (c.permanently)
            remover = std::make_shared<FinderRemoverPermanent>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        else
            remover = std::make_shared<FinderRemoverToTrash>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        remover->add(file("kept.txt"));
        ASSERT_TRUE(remover->start());
        deliver(0, c.result);
        EXPECT_EQ(listener->calls, c.calls);
    }
}

// Five files in e, d, c, b, a order; a, d and e are moved away, but a dangling link now stands at
// a's path, so only e and d are reported, in list order.
TEST_F(FinderRemovers, PartlyRemovedItemsComeBackInListOrder) {
    std::vector<std::shared_ptr<FinderRemoverItem>> items;
    for (const char* name : {"e.txt", "d.txt", "c.txt", "b.txt", "a.txt"}) items.push_back(file(name));
    auto remover = std::make_shared<FinderRemoverToTrash>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    ASSERT_TRUE(remover->addItems(items));
    ASSERT_TRUE(remover->start());
    for (const char* name : {"a.txt", "d.txt", "e.txt"})
        ASSERT_TRUE(platform::moveItem(root->home() + "/Docs/" + name, root->home() + "/" + name));
    root->symlink(root->home() + "/Docs/a.txt", "/nowhere");  // a dangling link where one was still counts
    deliver(0, performed());
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"removed e.txt d.txt", "finished"}));
}

// After start, the remover refuses new items and a second start, and keeps only its first item.
TEST_F(FinderRemovers, AUsedRemoverTakesNoItemsAndDoesNotStartAgain) {
    auto remover = std::make_shared<FinderRemoverToTrash>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    ASSERT_TRUE(remover->add(file("a.txt")));
    ASSERT_TRUE(remover->start());
    EXPECT_FALSE(remover->add(file("late.txt")));
    EXPECT_FALSE(remover->start());
    EXPECT_EQ(remover->sourceItems().size(), 1u);
    ASSERT_EQ(started.size(), 1u);
    deliver(0, performed());
    EXPECT_EQ(listener->calls, (std::vector<std::string>{"removed", "finished"}));
}

// A privileged script with nothing to do would only ask for the password.
TEST_F(FinderRemovers, WithNoPathLeftNoScriptRunsAndTheRemoverStillFinishes) {
    // A missing file and an item without a path leave nothing to remove for either kind.
    for (bool permanently : {false, true}) {
        listener->calls.clear();
        std::shared_ptr<FinderRemover> remover;
        if (permanently)
            remover = std::make_shared<FinderRemoverPermanent>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        else
            remover = std::make_shared<FinderRemoverToTrash>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
        remover->add(std::make_shared<FinderRemoverItem>(root->home() + "/Docs/missing.txt"));
        remover->add(std::make_shared<FinderRemoverItem>(std::nullopt));
        ASSERT_TRUE(remover->start());
        EXPECT_TRUE(listener->calls.empty()) << "the end is reported on the main queue, later";
        platform::drainMainQueue();
        EXPECT_TRUE(started.empty());
        EXPECT_EQ(listener->calls, (std::vector<std::string>{"removed", "finished"}));
    }
}

// With its listener gone and no other reference, the remover lives only through the caught task's
// completion; clearing started after delivery releases it, and the reports go nowhere.
TEST_F(FinderRemovers, WithoutItsListenerARemoverStillFinishesQuietly) {
    auto gone = std::make_shared<RecordingListener>();
    auto remover = std::make_shared<FinderRemoverToTrash>(gone, std::weak_ptr<AppleScriptsManager2Delegate>());
    remover->add(file("a.txt"));
    ASSERT_TRUE(remover->start());
    gone.reset();
    std::weak_ptr<FinderRemover> weak = remover;
    remover.reset();
    EXPECT_FALSE(weak.expired()) << "the running script keeps its remover";
    deliver(0, performed({-1743}, false));
    // started holds the factory and its completion, the last owner of the remover.
    started.clear();
    EXPECT_TRUE(weak.expired());
}

// --- bringing the password prompt forward ---

struct ScriptedWindowServer : platform::WindowServer {
    int looks = 0;
    int windowFromLook = 0;  // the prompt's window is on screen from this look on; 0: never
    std::vector<pid_t> activated;
    std::vector<platform::RunningApplication> runningApplicationsWithBundleIdentifier(std::string_view id) override {
        ++looks;
        if (id != "com.apple.SecurityAgent") return {};
        platform::RunningApplication agent;
        agent.process.pid = 4242;
        agent.bundleIdentifier = std::string(id);
        return {agent};
    }
    std::vector<platform::OnScreenWindow> onScreenWindows() override {
        std::vector<platform::OnScreenWindow> windows{{77}};
        if (windowFromLook && looks >= windowFromLook) windows.push_back({4242});
        return windows;
    }
    bool activateIgnoringOtherApps(const platform::RunningApplication& app) override {
        activated.push_back(app.process.pid);
        return true;
    }
};

// A manual clock and the scripted window server replace the real ones, so timers fire only when
// wait advances time and drains the main queue.
class PasswordPrompt : public FinderRemovers {
protected:
    void SetUp() override {
        FinderRemovers::SetUp();
        platform::setClock(clock);
        platform::setWindowServerForTesting(server);
    }
    void TearDown() override {
        platform::setWindowServerForTesting(nullptr);
        platform::setClock(nullptr);
        FinderRemovers::TearDown();
    }
    void wait(double seconds) {
        clock->advance(platform::Seconds(seconds));
        platform::drainMainQueue();
    }
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    std::shared_ptr<ScriptedWindowServer> server = std::make_shared<ScriptedWindowServer>();
};

// Mode 0 takes the Finder script. The first look comes at 0.3 seconds, not 0.29; the third look
// sees the prompt's window, activates pid 4242 once and ends the looks, so 3 more seconds add
// none.
TEST_F(PasswordPrompt, TheLookRepeatsEveryThreeTenthsUntilThePromptShowsAndBringsItForwardOnce) {
    server->windowFromLook = 3;
    setRemoveMode(0);
    auto remover = std::make_shared<FinderRemoverToTrash>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    remover->add(file("a.txt"));
    ASSERT_TRUE(remover->start());
    EXPECT_TRUE(remover->shouldActivateSecurityAgent());
    wait(0.29);
    EXPECT_EQ(server->looks, 0);
    for (int look = 1; look <= 3; ++look) {
        wait(0.3);
        EXPECT_EQ(server->looks, look);
    }
    EXPECT_EQ(server->activated, std::vector<pid_t>{4242});
    EXPECT_FALSE(remover->shouldActivateSecurityAgent());
    wait(3);
    EXPECT_EQ(server->looks, 3);
    deliver(0, performed());
}

// The default mode looks too, every 0.3 seconds, until the script's result ends it; with no prompt
// window, nothing is activated.
TEST_F(PasswordPrompt, WithoutAPromptTheLookEndsWithTheScriptsResult) {
    auto remover = std::make_shared<FinderRemoverToTrash>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    remover->add(file("a.txt"));
    ASSERT_TRUE(remover->start());
    for (int i = 0; i < 4; ++i) wait(0.3);
    EXPECT_EQ(server->looks, 4);
    deliver(0, performed());
    EXPECT_FALSE(remover->shouldActivateSecurityAgent());
    wait(3);
    EXPECT_EQ(server->looks, 4);
    EXPECT_TRUE(server->activated.empty());

    auto deleting = std::make_shared<FinderRemoverPermanent>(listener, std::weak_ptr<AppleScriptsManager2Delegate>());
    deleting->add(file("b.txt"));
    ASSERT_TRUE(deleting->start());
    wait(3);
    EXPECT_EQ(server->looks, 4) << "deleting never looks for the prompt";
    deliver(1, performed());
}

}  // namespace
