// The close check before a removal: which running applications it lists,
// what the alert offers, what the kill script names.
#include <gtest/gtest.h>
#include <signal.h>

#include "BundleTreeTestSupport.h"
#include "leftovers/PreremovalCloseAlertAccessory.h"
#include "leftovers/PreremovalCloseAlertManager.h"
#include "platform/Dispatch.h"
#include "platform/ProcessTable.h"
#include "platform/RunningApplications.h"
#include "removal/PkillBashScript.h"
#include "strings/RemoveProcessAlertsLocalizable.h"
#include "support/IdleApplication.h"
#include "support/ScriptedSheetPresenter.h"

using namespace platform;

namespace {

// Each test registers bundles with one close-alert manager, launches idle copies as needed, and
// answers sheets through the scripted presenter installed below.
class CloseCheckTest : public BundleTreeFixture {
protected:
    void TearDown() override {
        // Every process this test launched is killed so none outlives the test. The process-folder
        // override is then undone before the base teardown resets the shared state.
        for (const auto& p : started) signalProcess(p, SIGKILL);
        setProcFolderForTesting("");
        BundleTreeFixture::TearDown();
    }

    // The bundle as the run registers it, and optionally a running copy.
    void registerApp(const std::string& path, const std::string& identifier) {
        // Naming the executable "Idle" makes writeBundle create Contents/MacOS/Idle. The item uses
        // bundleItem's default group of -1.
        writeBundle(path, {{"CFBundleIdentifier", identifier}, {"CFBundleExecutable", "Idle"}});
        manager.addApplicationToRemove(bundleItem(path));
    }
    ProcessIdentity run(const std::string& path, const IdleApplicationInfo& info) {
        makeIdleApplication(root, path, info);
        // If the launch fails, the test records the failure and gets an empty identity, which
        // nothing later kills.
        auto launched = launchApplication(path);
        EXPECT_TRUE(launched.ok());
        if (!launched.ok()) return {};
        started.push_back(*launched);
        // The helper waits until the running-applications list reports the launched process, so
        // the manager's scan cannot miss it.
        EXPECT_TRUE(waitUntil([&] {
            for (const auto& app : runningApplications())
                if (app.process == *launched) return true;
            return false;
        }));
        return *launched;
    }
    std::optional<PreremovalCloseAlertResponse> check(const WindowHandle& window, bool suggest) {
        std::optional<PreremovalCloseAlertResponse> answer;
        // The completion writes to a local captured by reference. The result is set only if the
        // manager answers before returning, so a check that opens a sheet returns nullopt.
        manager.showAlertWithSheetWindowSuggestTerminationCompletion(window, suggest, [&](auto r) { answer = r; });
        return answer;
    }
    static std::vector<std::string> names(const platform::Alert& alert) {
        std::vector<std::string> lines;
        // An alert whose accessory is missing or of another type yields an empty list.
        auto accessory = std::dynamic_pointer_cast<const PreremovalCloseAlertAccessory>(alert.accessory);
        if (accessory)
            for (const auto& app : accessory->apps) lines.push_back(app.name());
        return lines;
    }

    PreremovalCloseAlertManager manager;
    std::vector<ProcessIdentity> started;
    // Created as a member initializer, so the presenter is already installed before any test body
    // shows an alert.
    std::shared_ptr<ScriptedSheetPresenter> presenter = ScriptedSheetPresenter::install();
    std::shared_ptr<platform::Window> window = makeTestWindow();
};

}  // namespace

TEST_F(CloseCheckTest, FirstAlertOffersContinueAndCancelThenTheSecondAlsoTerminate) {
    registerApp("/Applications/Editor.app", "com.example.editor");
    run("/Applications/Editor.app", {"com.example.editor", "Editor", "Editor Pro"});

    std::optional<PreremovalCloseAlertResponse> first;
    // Without suggestTermination, the first sheet offers only Continue and Cancel.
    manager.showAlertWithSheetWindowSuggestTerminationCompletion(window, false, [&](auto r) { first = r; });
    ASSERT_EQ(presenter->openAlerts.size(), 1u);
    const auto& alert = presenter->openAlerts.front().alert;
    EXPECT_EQ(alert.messageText, RemoveProcessAlertsLocalizable::closeAlertTitleForCountOfApps(1));
    EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(alert),
              (std::vector<std::string>{"Continue", "Cancel"}));
    EXPECT_EQ(names(alert), std::vector<std::string>{"Editor Pro"});
    EXPECT_NE(manager.accessoryVC(), nullptr);
    // The default button continues the removal, and the accessory controller is released once the
    // sheet closes.
    ASSERT_TRUE(presenter->answer(kAlertDefaultReturn));
    EXPECT_EQ(first, PreremovalCloseAlertResponse::continueRemoval);
    EXPECT_EQ(manager.accessoryVC(), nullptr);

    struct Case {
        int64_t button;
        PreremovalCloseAlertResponse answer;
    };
    // Each case reopens the sheet with termination suggested: Other maps to terminate, Alternate
    // to cancel, and Default to continueRemoval.
    for (const auto& c : {Case{kAlertOtherReturn, PreremovalCloseAlertResponse::terminate},
                          Case{kAlertAlternateReturn, PreremovalCloseAlertResponse::cancel},
                          Case{kAlertDefaultReturn, PreremovalCloseAlertResponse::continueRemoval}}) {
        std::optional<PreremovalCloseAlertResponse> second;
        manager.showAlertWithSheetWindowSuggestTerminationCompletion(window, true, [&](auto r) { second = r; });
        ASSERT_EQ(presenter->openAlerts.size(), 1u);
        const auto& again = presenter->openAlerts.front().alert;
        EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(again),
                  (std::vector<std::string>{"Continue", "Cancel", "Terminate"}));
        auto accessory = std::dynamic_pointer_cast<const PreremovalCloseAlertAccessory>(again.accessory);
        ASSERT_TRUE(accessory);
        EXPECT_TRUE(accessory->suggestTermination);
        // The body text depends on both the count of apps (1) and the suggestion flag.
        EXPECT_EQ(accessory->body, RemoveProcessAlertsLocalizable::closeAlertBodyForCountOfAppsSuggestTermination(1, true));
        ASSERT_TRUE(presenter->answer(c.button));
        EXPECT_EQ(second, c.answer);
    }
}

TEST_F(CloseCheckTest, TranslocatedCopyIsListedButNotKilledAndNamelessProcessUsesTheFileName) {
    registerApp("/Applications/Editor.app", "com.example.editor");
    registerApp("/Applications/Plain.app", "com.example.plain");
    const std::string translocated = "/private/var/folders/zz/T/AppTranslocation/1234/d/Editor.app";
    // The translocated copy keeps the editor's bundle identifier, so it is matched to the
    // registered editor even though its path differs.
    auto copy = run(translocated, {"com.example.editor", "Editor Copy", std::nullopt});
    // With no display names given, Plain is listed by its file name.
    auto plain = run("/Applications/Plain.app", {"com.example.plain", std::nullopt, std::nullopt});
    // Another bundle identifier in a translocated folder is not the editor.
    run("/private/var/folders/zz/T/AppTranslocation/9/d/Other.app", {"com.example.other", "Other", std::nullopt});

    auto lines = manager.findRunningApplications();
    ASSERT_TRUE(lines);
    std::vector<std::string> listed;
    for (const auto& line : *lines) listed.push_back(line.name());
    // Other.app is left out because its bundle identifier matches no registered bundle.
    EXPECT_EQ(listed, (std::vector<std::string>{"Editor Copy", "Plain"}));

    auto script = std::dynamic_pointer_cast<PkillBashScript>(manager.buildKillScript());
    ASSERT_TRUE(script);
    // Only Plain's process appears in the kill script and the identifier list. The translocated
    // copy is listed but not targeted.
    EXPECT_EQ(script->processPIDs(), std::vector<ProcessIdentity>{plain});
    EXPECT_EQ(manager.collectProcessIdentifiers(), std::vector<std::string>{std::to_string(plain.pid)});
    (void)copy;
}

TEST_F(CloseCheckTest, NoWindowOrNothingRunningAnswersZeroWithoutASheet) {
    registerApp("/Applications/Editor.app", "com.example.editor");
    // A registered app that is not running answers nothingToClose immediately.
    EXPECT_EQ(check(window, false), PreremovalCloseAlertResponse::nothingToClose);  // not running
    run("/Applications/Editor.app", {"com.example.editor", "Editor", std::nullopt});
    // An empty window handle also answers nothingToClose, even though the editor is running now.
    EXPECT_EQ(check({}, false), PreremovalCloseAlertResponse::nothingToClose);
    // The weak pointer expires when the block ends, standing for a window that has already closed.
    std::weak_ptr<platform::Window> gone;
    {
        auto closed = makeTestWindow();
        gone = closed;
    }
    EXPECT_EQ(check(gone, true), PreremovalCloseAlertResponse::nothingToClose);
    // None of the three checks above showed a sheet.
    EXPECT_TRUE(presenter->alertsShown.empty());

    // Nothing registered: the browser check, which knows no browser yet.
    PreremovalCloseAlertManager empty;
    std::optional<PreremovalCloseAlertResponse> answer;
    // A manager with nothing registered still answers synchronously, and no alert is shown.
    empty.showAlertWithSheetWindowSuggestTerminationCompletion(window, false, [&](auto r) { answer = r; });
    EXPECT_EQ(answer, PreremovalCloseAlertResponse::nothingToClose);
    EXPECT_TRUE(presenter->alertsShown.empty());
}

TEST_F(CloseCheckTest, AnUnreadableProcessListAsksWithTheRegisteredNames) {
    registerApp("/Applications/Editor.app", "com.example.editor");
    // Pointing the process folder at a missing directory makes the scan fail (nullopt) instead of
    // returning an empty list.
    setProcFolderForTesting(root.physical() + "/nowhere");
    EXPECT_EQ(manager.findRunningApplications(), std::nullopt);
    std::optional<PreremovalCloseAlertResponse> answer;
    manager.showAlertWithSheetWindowSuggestTerminationCompletion(window, false, [&](auto r) { answer = r; });
    ASSERT_EQ(presenter->openAlerts.size(), 1u);
    // With no process list, the alert still lists the registered bundle by its name, Editor.
    EXPECT_EQ(names(presenter->openAlerts.front().alert), std::vector<std::string>{"Editor"});
    // Alternate maps to cancel, as in the second-alert cases above.
    ASSERT_TRUE(presenter->answer(kAlertAlternateReturn));
    EXPECT_EQ(answer, PreremovalCloseAlertResponse::cancel);
}
