// One removal run, step by step: the close check, the scripts before and
// after, the items, the folders left empty, the Dock and the finish. Shell
// tasks are answered by a stand-in that records them; sheets by the scripted
// presenter.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>

#include "FoundFileModelTestSupport.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/LockedFilesRemoveAlertManager.h"
#include "leftovers/MultyStepRemover.h"
#include "leftovers/RemoveAccumulator.h"
#include "platform/FileFlags.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "platform/RunningApplications.h"
#include "removal/BashTaskFactory.h"
#include "removal/CustomBashScript.h"
#include "removal/DockChanger.h"
#include "removal/HelperMessages.h"
#include "removal/PkillBashScript.h"
#include "removal/RemoveDataCollector.h"
#include "removal/UnifiedDocIconRemover.h"
#include "removal/UnifiedRemover.h"
#include "removal/UnlockSystemLockedFilesScript.h"
#include "support/IdleApplication.h"
#include "support/ScriptedSheetPresenter.h"

using namespace platform;

namespace {

// Folder under the test home where the tests put cache items and the folders that should end up
// empty.
const std::string kCaches = "/Users/tester/Library/Caches";
// isDockRunning matches launched processes against this bundle path, so an idle application
// launched here is the running Dock the run has to deal with.
const std::string kDockApp = "/System/Library/CoreServices/Dock.app";

// Item that hands its own removal to the shared Dock icon remover, so the run treats it as a Dock
// tile for path; it must be held by a shared_ptr because removal calls shared_from_this.
struct DockTile : UnifiedRemoveDocIconItem, std::enable_shared_from_this<DockTile> {
    explicit DockTile(std::string p) : path(std::move(p)) {}
    std::string path;
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override {
        UnifiedDocIconRemover::GetInstance().removeItemWithListener(shared_from_this(), listener);
    }
    // The outcome is ignored here; the tests read it from the Dock process and the relaunch flag
    // instead.
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    std::string getUnifiedRemoveDocIconItemAppPath() const override { return path; }
};

// A file item that, when its turn comes, runs a step of the test first.
struct HookedItem : UnifiedRemoveFileItem, std::enable_shared_from_this<HookedItem> {
    explicit HookedItem(std::function<void()> hook) : hook(std::move(hook)) {}
    std::function<void()> hook;
    // The hook and the success report are posted together to the main queue, so the hook runs in
    // the middle of the item pass, before this item is reported done.
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override {
        // Captured so the item stays alive until the posted block has run and reported itself.
        std::shared_ptr<UnifiedRemoveItem> self = shared_from_this();
        mainQueue().async([hook = hook, listener, self] {
            hook();
            listener->onUnifiedItemRemoveCompletedWithError(self, true, std::nullopt);
        });
    }
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    // An empty path: the item stands for no file on disk.
    std::string getUnifiedRemoveFileItemPath() const override { return ""; }
};

// Fixture that records helper messages, usage reports, started tasks and the completion as strings
// in events, in the order the main queue sees them, and answers tasks from answers.
class RemovalRunTest : public FoundFileModelFixture {
protected:
    void SetUp() override {
        FoundFileModelFixture::SetUp();
        // The engines send their helper messages from their own queues: the
        // Dock is looked at then, the event is recorded on the main queue,
        // where every other event is recorded and read.
        setHelperMessageSinkForTesting([this](const std::shared_ptr<FileMessage>&) {
            std::string event = isDockRunning() ? "helper message, Dock running" : "helper message";
            // events is only touched on the main thread; a message from another thread is posted
            // there with its Dock state already fixed in the string.
            if (isMainThread()) events.push_back(std::move(event));
            else mainQueue().async([this, event = std::move(event)] { events.push_back(event); });
        });
        // The report is recorded as an event; the tests expect it just before the completion.
        RemoveDataCollector::shared().setReportSender([this] { events.push_back("usage report"); });
        // Every task the run starts ends up here instead of running: the compound script is kept,
        // the next answer is taken, onTask sees the script, and the completion is posted to the
        // main queue, so the run gets its answer only after this returns.
        MultyStepRemover::setTaskStarterForTesting([this](const BashTaskFactory& factory) {
            // The cast gives null when the factory's script is not a compound script; tasks then
            // holds null for that task.
            auto compound = std::dynamic_pointer_cast<CompoundBashScript>(factory.bashScript);
            tasks.push_back(compound);
            events.push_back("task");
            // Answers are used first in, first out, one per task; with answers = {A}, the first
            // task gets A and every later task gets the default answer.
            auto result = answers.empty() ? BashTaskExecutionResult{true, false, std::nullopt, 0} : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            if (onTask) onTask(compound);
            mainQueue().async([completion = factory.completion, result] { completion(result); });
        });
        // The Dock's list is loaded into its defaults by a canned task.
        CustomBashScript::setTaskStarterForTesting([](const BashTaskFactory& factory) {
            BashScriptText script = factory.bashScript->buildScript();
            // A prefix test: only scripts that begin with the Dock's defaults import copy the list
            // named by their first argument into the Dock plist; every other script just reports
            // the default answer.
            if (script.text.rfind("defaults import com.apple.dock", 0) == 0) {
                auto imported = readPropertyList(script.arguments.at(0));
                if (imported.ok()) (void)writePropertyList(DockChanger::GetInstance().pathToDockPlist(), *imported);
            }
            mainQueue().async([completion = factory.completion] {
                completion(BashTaskExecutionResult{true, false, std::nullopt, 0});
            });
        });
        // Called with no tasks and no completion so that a relaunch flag left by earlier work is
        // settled before the test starts; TearDown does the same.
        DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(nullptr, nullptr);
        // Alerts and the grant panel are shown on this window.
        data->windowForFinderAlert = window;
        // Files are removed for good rather than moved to the Trash; the locked-file test shows
        // the Trash route adds an unlock script.
        data->unifiedRemoverUsePermanentRemoveForFiles = true;
    }
    void TearDown() override {
        // Every process launch started, Docks included, is killed so none outlives the test; the
        // hooks are then undone in reverse order of SetUp.
        for (const auto& p : started) signalProcess(p, SIGKILL);
        DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(nullptr, nullptr);
        MultyStepRemover::setTaskStarterForTesting(nullptr);
        CustomBashScript::setTaskStarterForTesting(nullptr);
        RemoveDataCollector::shared().setReportSender(nullptr);
        setHelperMessageSinkForTesting(nullptr);
        FoundFileModelFixture::TearDown();
    }

    // Writes an idle application bundle, launches it, keeps it for TearDown and waits until it
    // shows in the running applications; on a failed launch it returns an empty identity.
    ProcessIdentity launch(const std::string& path, const IdleApplicationInfo& info) {
        makeIdleApplication(root, path, info);
        auto launched = launchApplication(path);
        EXPECT_TRUE(launched.ok());
        if (!launched.ok()) return {};
        started.push_back(*launched);
        EXPECT_TRUE(waitUntil([&] { return isRunning(*launched); }));
        return *launched;
    }
    static bool isRunning(const ProcessIdentity& process) {
        for (const auto& app : runningApplications())
            if (app.process == process) return true;
        return false;
    }
    // Only Docks this test launched count, matched by both process identity and bundle path.
    bool isDockRunning() const {
        for (const auto& p : started)
            for (const auto& app : runningApplications())
                if (app.process == p && app.bundlePath == kDockApp) return true;
        return false;
    }
    // The Dock lists the application and is marked for a relaunch once its
    // tile has gone.
    void dockWithTile(const std::string& appPath) {
        // The Preferences folder must exist before the Dock plist can be written into it.
        root.mkdir(root.home() + "/Library/Preferences");
        PlistDict data{{"file-data", PlistValue(PlistDict{{"_CFURLStringType", PlistValue(0)},
                                                          {"_CFURLString", PlistValue(appPath)}})}};
        // A single persistent-apps tile whose file data points at appPath.
        PlistArray tiles{PlistValue(PlistDict{{"tile-data", PlistValue(data)}})};
        ASSERT_TRUE(writePropertyList(DockChanger::GetInstance().pathToDockPlist(),
                                      PlistValue(PlistDict{{"persistent-apps", PlistValue(tiles)}})));
    }
    // An installed application whose bundle the run registers.
    std::shared_ptr<AppDependencyItem> application(const std::string& path, const std::string& identifier) {
        // The bundle gets an identifier and an executable name; its file item, in the executables
        // group, becomes the application item the run registers.
        writeBundle(path, {{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", "Idle"}});
        return AppDependencyItemGenerator::GetInstance().createWithDepItem(
            BundleDepFileItem::ConvertFromDepFileItem(fileItem(path, APP_DEP_GROUP_EXECUTABLES)));
    }

    void start(const std::shared_ptr<MultyStepRemover>& run) {
        // Each call of the completion bumps completions, which runToEnd and the tests wait on.
        run->startUsingCompletion(data, [this] {
            events.push_back("completion");
            ++completions;
        });
    }
    void runToEnd(const std::shared_ptr<MultyStepRemover>& run) {
        start(run);
        // Waits for the first completion, up to a limit of 60, then drains the queue so work
        // posted after the completion is done before the checks.
        EXPECT_TRUE(runMainQueueUntil([&] { return completions > 0; }, 60));
        drainMainQueue();
    }
    int count(const std::string& event) const { return static_cast<int>(std::count(events.begin(), events.end(), event)); }
    template <typename T>
    static bool holds(const std::shared_ptr<CompoundBashScript>& compound) {
        for (const auto& child : compound->scripts())
            if (std::dynamic_pointer_cast<T>(child)) return true;
        return false;
    }

    // Installed when the fixture is built, so alerts and panels opened by any step go to it.
    std::shared_ptr<ScriptedSheetPresenter> presenter = ScriptedSheetPresenter::install();
    std::shared_ptr<platform::Window> window = makeTestWindow();
    std::shared_ptr<MultyStepRemoverData> data = std::make_shared<MultyStepRemoverData>();
    // Answers for the next tasks, consumed in order by the task starter.
    std::vector<BashTaskExecutionResult> answers;
    // Called for each task right after it is recorded and before its answer is posted.
    std::function<void(const std::shared_ptr<CompoundBashScript>&)> onTask;
    std::vector<std::shared_ptr<CompoundBashScript>> tasks;
    std::vector<std::string> events;
    std::vector<ProcessIdentity> started;
    int completions = 0;
};

std::shared_ptr<BashScript> customScript(std::string text) {
    return std::make_shared<CustomBashScript>(BashScriptText{std::move(text), {}}, false);
}

}  // namespace

// No script is appended to either compound, so the task starter is never called.
TEST_F(RemovalRunTest, EmptyScriptsStartNoTaskAndTheItemsAndEmptyFoldersGo) {
    auto cache = item(kCaches + "/com.example.tool");
    root.mkdir(kCaches + "/Tool Folder");
    // The folder holds only a .DS_Store file and is still removed as empty.
    root.write(kCaches + "/Tool Folder/.DS_Store");
    data->unifiedRemoverItems = {{cache}};
    data->emptyFoldersForRemove = {{kCaches + "/Tool Folder"}};
    auto run = MultyStepRemover::init();
    runToEnd(run);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(tasks.empty());
    EXPECT_TRUE(run->itemsWereRemoved());
    EXPECT_FALSE(fileInfo(kCaches + "/com.example.tool"));
    EXPECT_FALSE(fileInfo(kCaches + "/Tool Folder"));
    EXPECT_EQ(events.back(), "completion");
    // The usage report is the last event before the completion.
    EXPECT_EQ(events[events.size() - 2], "usage report");
    // No before task ran, so there is no before result.
    EXPECT_FALSE(run->beforeRemoveResult());

    // A second start does nothing and never calls its completion.
    bool second = false;
    run->startUsingCompletion(data, [&] { second = true; });
    drainMainQueue();
    EXPECT_FALSE(second);
    EXPECT_EQ(completions, 1);
}

TEST_F(RemovalRunTest, CancellingTheCloseAlertRemovesNothingAndRunsNoScript) {
    auto app = application("/Applications/Editor.app", "com.example.editor");
    auto cache = item(kCaches + "/com.example.editor");
    // The application is running, so the close check finds it and opens an alert.
    launch("/Applications/Editor.app", {"com.example.editor", "Editor", std::nullopt});
    data->unifiedRemoverItems = {{app, cache}};
    data->compoundBashScriptBeforeRemove->append(customScript("true"));
    data->compoundBashScriptAfterRemove->append(customScript("true"));
    auto run = MultyStepRemover::init();
    start(run);
    ASSERT_TRUE(runMainQueueUntil([&] { return !presenter->openAlerts.empty(); }, 60));
    // The running application's bundle path is in the close alert's list exactly once.
    EXPECT_EQ(run->accumulator()->preremoveAlertManager()->applicationsToRemove().count("/Applications/Editor.app"),
              1u);
    ASSERT_TRUE(presenter->answer(kAlertAlternateReturn));
    drainMainQueue();
    EXPECT_EQ(completions, 1);
    // Cancelling sends no task and no helper message: only the report and the completion are
    // recorded.
    EXPECT_EQ(events, (std::vector<std::string>{"usage report", "completion"}));
    EXPECT_TRUE(fileInfo("/Applications/Editor.app"));
    EXPECT_TRUE(fileInfo(kCaches + "/com.example.editor"));
    EXPECT_FALSE(run->itemsWereRemoved());
}

TEST_F(RemovalRunTest, TerminateAfterContinueAddsTheCheckedKillScriptBeforeTheRemoval) {
    auto app = application("/Applications/Editor.app", "com.example.editor");
    auto editor = launch("/Applications/Editor.app", {"com.example.editor", "Editor", std::nullopt});
    data->unifiedRemoverItems = {{app}};
    // The single answer is for the before task; the run then ends with no removal.
    answers = {BashTaskExecutionResult{false, false, std::nullopt, std::nullopt}};  // stop there
    auto run = MultyStepRemover::init();
    start(run);
    ASSERT_TRUE(runMainQueueUntil([&] { return !presenter->openAlerts.empty(); }, 60));
    ASSERT_TRUE(presenter->answer(kAlertDefaultReturn));  // "closed" — but it still runs
    ASSERT_TRUE(runMainQueueUntil([&] { return !presenter->openAlerts.empty(); }, 60));
    // After continuing while the application still runs, a second alert with three buttons opens.
    EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(presenter->openAlerts.front().alert).size(), 3u);
    ASSERT_TRUE(presenter->answer(kAlertOtherReturn));
    ASSERT_TRUE(runMainQueueUntil([&] { return completions > 0; }, 60));
    ASSERT_EQ(tasks.size(), 1u);
    // The kill script goes into the before-remove compound, which is the one task sent.
    ASSERT_EQ(tasks[0], data->compoundBashScriptBeforeRemove);
    auto kill = std::dynamic_pointer_cast<PkillBashScript>(tasks[0]->scripts().back());
    ASSERT_TRUE(kill);
    // The kill script names exactly the editor process launched above.
    EXPECT_EQ(kill->processPIDs(), std::vector<ProcessIdentity>{editor});
}

TEST_F(RemovalRunTest, BeforeScriptOutcomeDecidesWhetherAnythingIsTouched) {
    struct Case {
        BashTaskExecutionResult before;
        bool removes;
    };
    // First case: nothing is removed and only the before task runs; second case: the before task's
    // exit status 1 is recorded and the run still removes the items and runs the after task.
    const Case cases[] = {
        {{false, false, std::nullopt, std::nullopt}, false},  // the route did not start it
        {{true, false, std::nullopt, 1}, true},               // it ran and failed: the run goes on
    };
    for (const auto& c : cases) {
        events.clear();
        tasks.clear();
        completions = 0;
        // Scripts are appended to the data's compounds, so each case needs new data to keep
        // scripts from piling up.
        data = std::make_shared<MultyStepRemoverData>();
        data->windowForFinderAlert = window;
        data->unifiedRemoverUsePermanentRemoveForFiles = true;
        dockWithTile("/Applications/Tool.app");
        // Answered on the Dock changer's own queue.
        std::atomic<int> tileGone{-1};
        // Removing the tile through the Dock changer leaves it marked for a relaunch before the
        // run starts.
        DockChanger::GetInstance().removeFromDockApplicationWithPathCompletion("/Applications/Tool.app",
                                                                              [&](bool ok, std::optional<platform::Error>) { tileGone = ok ? 1 : 0; });
        ASSERT_TRUE(runMainQueueUntil([&] { return tileGone.load() >= 0; }, 60));
        ASSERT_EQ(tileGone.load(), 1);
        auto dock = launch(kDockApp, {"com.apple.dock", "Dock", std::nullopt});
        auto cache = item(kCaches + "/com.example.tool");
        root.mkdir(kCaches + "/Empty");
        data->unifiedRemoverItems = {{cache}};
        data->emptyFoldersForRemove = {{kCaches + "/Empty"}};
        // The text is never run; the answer for this task comes from answers.
        data->compoundBashScriptBeforeRemove->append(customScript("exit 1"));
        data->compoundBashScriptAfterRemove->append(customScript("true"));
        // The before task gets the case's answer; the after task, if any, gets the default one.
        answers = {c.before};
        auto run = MultyStepRemover::init();
        runToEnd(run);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(run->beforeRemoveResult()->exitStatus, c.before.exitStatus);
        EXPECT_EQ(!fileInfo(kCaches + "/com.example.tool"), c.removes);
        EXPECT_EQ(!fileInfo(kCaches + "/Empty"), c.removes);
        // A killed process takes a moment to leave the process table.
        if (c.removes) EXPECT_TRUE(waitUntil([&] { return !isRunning(dock); }));
        else EXPECT_TRUE(isRunning(dock));
        // Two tasks when the run went on (before and after), one when it stopped after the before
        // task.
        EXPECT_EQ(tasks.size(), c.removes ? 2u : 1u);
        EXPECT_EQ(run->afterRemoveResult().has_value(), c.removes);
        // When nothing was touched the relaunch is still pending; a run that removes ends the Dock
        // and clears the flag.
        EXPECT_EQ(DockChanger::GetInstance().isNeedRelaunchDock(), !c.removes);
        // Clears any flag left so the next case starts from the same state.
        DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(nullptr, nullptr);
    }
}

TEST_F(RemovalRunTest, RemovingADockTileEndsTheDockOnceAfterTheEmptyFolders) {
    dockWithTile("/Applications/Tool.app");
    auto dock = launch(kDockApp, {"com.apple.dock", "Dock", std::nullopt});
    root.mkdir(kCaches + "/Empty");
    // The only item is a Dock tile for the same path the Dock plist lists.
    data->unifiedRemoverItems = {{std::make_shared<DockTile>("/Applications/Tool.app")}};
    data->emptyFoldersForRemove = {{kCaches + "/Empty"}};
    runToEnd(MultyStepRemover::init());
    EXPECT_FALSE(fileInfo(kCaches + "/Empty"));
    // The run ended the Dock launched above.
    EXPECT_TRUE(waitUntil([&] { return !isRunning(dock); }));
    // The empty-folder engine's last helper message came while the Dock still ran.
    ASSERT_GE(count("helper message, Dock running"), 1);
    // Ending the Dock also settled the relaunch the tile removal asked for.
    EXPECT_FALSE(DockChanger::GetInstance().isNeedRelaunchDock());

    // A run without a Dock tile leaves a new Dock alone.
    auto second = launch(kDockApp, {"com.apple.dock", "Dock", std::nullopt});
    // The fixture's counters are shared, so the second run's completion is counted from zero.
    completions = 0;
    data->unifiedRemoverItems = {{item(kCaches + "/x")}};
    // No empty-folder step in this run.
    data->emptyFoldersForRemove = std::nullopt;
    runToEnd(MultyStepRemover::init());
    EXPECT_TRUE(isRunning(second));
}

TEST_F(RemovalRunTest, StopDuringTheItemPassStillRunsEverythingAfterIt) {
    auto run = MultyStepRemover::init();
    // run is captured by reference; the hook stops it while the first item is being removed.
    auto hooked = std::make_shared<HookedItem>([&] { run->stop(); });
    auto later = item(kCaches + "/later");
    root.mkdir(kCaches + "/Empty");
    data->unifiedRemoverItems = {{hooked, later}};
    data->emptyFoldersForRemove = {{kCaches + "/Empty"}};
    data->compoundBashScriptAfterRemove->append(customScript("true"));
    runToEnd(run);
    EXPECT_EQ(completions, 1);
    // The item after the stop is left in place.
    EXPECT_TRUE(fileInfo(kCaches + "/later"));
    // The empty-folder step runs even though the run was stopped.
    EXPECT_FALSE(fileInfo(kCaches + "/Empty"));
    EXPECT_EQ(tasks.size(), 1u);
    // The after script is the only task; there was no before script.
    EXPECT_EQ(tasks[0], data->compoundBashScriptAfterRemove);
    EXPECT_EQ(events.back(), "completion");
}

TEST_F(RemovalRunTest, LockedFilesAreUnlockedOnlyForTheTrash) {
    for (bool permanently : {false, true}) {
        tasks.clear();
        completions = 0;
        data = std::make_shared<MultyStepRemoverData>();
        data->unifiedRemoverUsePermanentRemoveForFiles = permanently;
        auto locked = item(kCaches + "/locked");
        // The user immutable flag makes the file locked.
        ASSERT_TRUE(setFileFlags(kCaches + "/locked", kUserImmutableFlag).ok());
        data->unifiedRemoverItems = {{locked}};
        data->compoundBashScriptBeforeRemove->append(customScript("true"));
        // The run stops after the before task, so only its contents are looked at and nothing is
        // removed.
        answers = {BashTaskExecutionResult{false, false, std::nullopt, std::nullopt}};  // inspect only
        runToEnd(MultyStepRemover::init());
        ASSERT_EQ(tasks.size(), 1u);
        // The unlock script is in the before task only when files go to the Trash.
        EXPECT_EQ(holds<UnlockSystemLockedFilesScript>(tasks[0]), !permanently) << permanently;
        // The flag is cleared so the next round and teardown can remove the file.
        ASSERT_TRUE(setFileFlags(kCaches + "/locked", 0).ok());
    }
}

TEST_F(RemovalRunTest, ApplicationScriptsFolderRequestNeedsALivingWindow) {
    auto run = MultyStepRemover::init();
    std::optional<bool> answer;
    // Asked before the run has any data, the answer is false at once.
    run->appleScriptsManagerNeedAccessToScriptsFolderWithFolder("/x", [&](bool ok) { answer = ok; });
    EXPECT_EQ(answer, false);  // no data yet

    data->windowForFinderAlert = {};
    // An empty item list lets the run finish without touching anything.
    data->unifiedRemoverItems = std::vector<std::shared_ptr<UnifiedRemoveItem>>{};
    runToEnd(run);
    answer.reset();
    run->appleScriptsManagerNeedAccessToScriptsFolderWithFolder("/x", [&](bool ok) { answer = ok; });
    // Without a window the answer is again false and no panel is opened.
    EXPECT_EQ(answer, false);
    EXPECT_TRUE(presenter->openPanels.empty());
}

TEST_F(RemovalRunTest, ApplicationScriptsFolderRequestShowsTheGrantPanelOnTheRunsWindow) {
    data->unifiedRemoverItems = std::vector<std::shared_ptr<UnifiedRemoveItem>>{};
    auto run = MultyStepRemover::init();
    runToEnd(run);
    for (bool granted : {true, false}) {
        std::optional<bool> answer;
        run->appleScriptsManagerNeedAccessToScriptsFolderWithFolder("/Users/tester/Library/Application Scripts/x",
                                                                   [&](bool ok) { answer = ok; });
        // Each round expects exactly one open panel, so the one answered in the round before must
        // be gone.
        ASSERT_EQ(presenter->openPanels.size(), 1u);
        EXPECT_EQ(presenter->openPanels.front().window, window);
        // The answer waits for the panel.
        EXPECT_FALSE(answer);
        // Granting returns the requested folder; nullopt declines, and the answer becomes false.
        ASSERT_TRUE(presenter->answerPanel(granted ? std::optional<std::string>("/Users/tester/Library/Application Scripts/x")
                                                   : std::nullopt));
        drainMainQueue();
        EXPECT_EQ(answer, granted);
    }
}
