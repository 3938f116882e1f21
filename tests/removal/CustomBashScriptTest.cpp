// The canned system tasks: what each runs, what its completion receives, and
// the alerts around the preference-pane task.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/AppNotification.h"
#include "foundation/MacOSVersion.h"
#include "platform/Dispatch.h"
#include "platform/LoginItems.h"
#include "platform/NotificationCenter.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/Workspace.h"
#include "removal/BashTaskFactory.h"
#include "removal/CustomBashScript.h"
#include "settings/UserDefaultsSettings.h"
#include "support/ScriptedSheetPresenter.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// Records what one started task was given: the built script text with its arguments, the
// admin-privilege flag, the factory's timeout and the steps built for the root helper.
struct StartedTask {
    BashScriptText script;
    bool asRoot = false;
    std::optional<double> timeout;
    std::vector<RootStep> rootSteps;
};

class CustomBashScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        MacOSVersion::resetForTesting();
        // Replaces real task launching: each start is recorded, and its completion is posted to
        // the main queue with a copy of `outcome` taken at start time, so changing `outcome` later
        // does not affect tasks already started.
        CustomBashScript::setTaskStarterForTesting([this](const BashTaskFactory& factory) {
            tasks.push_back({factory.bashScript->buildScript(), factory.bashScript->requireAdminPrivileges(),
                             factory.timeout, factory.bashScript->buildRootSteps()});
            platform::mainQueue().async([completion = factory.completion, outcome = outcome] { completion(outcome); });
        });
        // Each test starts with the pane warning enabled, so a suppression ticked in one test does
        // not carry over to the next.
        UserDefaultsSettings::GetInstance().setShowOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert(true);
    }
    void TearDown() override {
        // The starter is cleared before the queue is drained, so leftover completions still run
        // but no further task is recorded into this fixture.
        CustomBashScript::setTaskStarterForTesting(nullptr);
        platform::drainMainQueue();
        MacOSVersion::resetForTesting();
    }

    // An outcome that carries one error with code -1743 and exit status 1; the tests use it as the
    // refused-permission case.
    static BashTaskExecutionResult refused() {
        return {true, false, std::vector<platform::Error>{{"com.quorvel.bashtask", -1743, "Not authorized", nullptr}}, 1};
    }
    void setSystemVersion(const std::string& version) {
        root.write("/System/Library/CoreServices/SystemVersion.plist",
                   platform::toXmlPropertyList(platform::PlistDict{{"ProductVersion", version}}));
        // The version is cached, so it is reset after writing the plist, or the next read would
        // still see the old value.
        MacOSVersion::resetForTesting();
    }
    // Everything here (the task starter's answers, the alerts) runs on the
    // main queue: run it until it is empty.
    static void settle() {
        // A job run here can enqueue more jobs, such as an alert after a completion, so the loop
        // stops only when a pass runs nothing.
        while (platform::drainMainQueue() > 0) {
        }
    }

    TempRoot root;
    // This is the answer the starter posts for the next task; tests assign it before each call.
    BashTaskExecutionResult outcome{true, false, std::nullopt, 0};
    std::vector<StartedTask> tasks;
};

}  // namespace

// Each operation is run once per outcome, so tasks 0, 4 and 8 are the first runs of dock, login
// items and launch agent; 3 operations times 4 outcomes gives the 12 tasks checked at the end.
TEST_F(CustomBashScriptTest, OutcomesCountOnlyForAPerformedTaskThatExitedWithZero) {
    using Op = std::function<void(std::function<void(bool)>)>;
    const std::vector<std::pair<const char*, Op>> operations = {
        {"dock", [](auto c) { CustomBashScript::runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath("/tmp/x.plist", c); }},
        {"login items", [](auto c) { CustomBashScript::changeLoginItemsByCodeWithCompetion({"launchctl", "x"}, c); }},
        {"launch agent",
         [](auto c) { CustomBashScript::changeLaunchAgentByCodeWithCompetion({"launchctl", "remove", "com.example.y"}, c); }},
    };
    // Only the first row, with the first flag true and exit status 0, maps to true; exit status 3,
    // a missing exit status, or a false first flag all map to false.
    const std::pair<BashTaskExecutionResult, bool> outcomes[] = {
        {{true, false, std::nullopt, 0}, true},
        {{true, false, std::nullopt, 3}, false},
        {{true, false, std::nullopt, std::nullopt}, false},
        {{false, false, std::nullopt, std::nullopt}, false},
    };
    for (const auto& [name, op] : operations) {
        for (const auto& [result, expected] : outcomes) {
            outcome = result;
            std::optional<bool> answer;
            op([&](bool ok) { answer = ok; });
            ASSERT_TRUE(platform::runMainQueueUntil([&] { return answer.has_value(); }, 30)) << name;
            EXPECT_EQ(*answer, expected) << name;
        }
    }
    // The commands are argument lists; only the launch agents' runs as root.
    EXPECT_EQ(tasks[0].script.text, "defaults import com.apple.dock \"$1\"");
    // The login-items command reaches bash as positional arguments run through "$@", so none of
    // its words are pasted into the script text.
    EXPECT_EQ(tasks[4].script, (BashScriptText{"\"$@\"\n", {"launchctl", "x"}}));
    EXPECT_FALSE(tasks[4].asRoot);
    EXPECT_TRUE(tasks[8].asRoot);
    // Root gets the launchd command as a typed request, not as a command line.
    ASSERT_EQ(tasks[8].rootSteps.size(), 1u);
    // The root step must carry a typed request; the assertion stops the dereferences below from
    // running on an empty one.
    ASSERT_TRUE(tasks[8].rootSteps[0].request);
    EXPECT_EQ(tasks[8].rootSteps[0].request->operation, RootHelperProtocol::Operation::UnloadJob);
    EXPECT_EQ(tasks[8].rootSteps[0].request->name, "com.example.y");
    EXPECT_EQ(tasks[8].rootSteps[0].request->domain, RootHelperProtocol::JobDomain::System);

    // Root runs no other command: it fails without a task.
    for (const std::vector<std::string>& command :
         {std::vector<std::string>{"launchctl", "y"}, std::vector<std::string>{"rm", "-rf", "/"},
          std::vector<std::string>{"launchctl", "load", "-w", "/x.plist"}}) {
        // None of these commands is the remove form accepted above; each must fail before a task
        // starts, which the final count of 12 confirms.
        std::optional<bool> refused;
        CustomBashScript::changeLaunchAgentByCodeWithCompetion(command, [&](bool ok) { refused = ok; });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return refused.has_value(); }, 30));
        EXPECT_FALSE(*refused) << command[1];
    }

    // Nothing to run never succeeds.
    std::optional<bool> answer;
    // An empty command list must also complete with false, without starting a task.
    CustomBashScript::changeLoginItemsByCodeWithCompetion({}, [&](bool ok) { answer = ok; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return answer.has_value(); }, 30));
    EXPECT_FALSE(*answer);
    EXPECT_EQ(tasks.size(), 12u);
}

TEST_F(CustomBashScriptTest, ALoginItemNameWithAQuoteReachesSystemEventsIntact) {
    // The name mixes quotes, a command substitution and backticks; it must stay one literal value
    // all the way to the login-item removal.
    const std::string name = "Say \"Hi\" $(touch /tmp/x) `id`";
    root.write("/Applications/Say.app/Contents/Info.plist", "");
    ASSERT_TRUE(platform::insertSessionLoginItem("/Applications/Say.app", name).ok());
    std::optional<std::pair<bool, std::optional<platform::Error>>> answer;
    CustomBashScript::removeUserLoginItemWithNameCompletion(name, [&](bool ok, auto e) { answer = {ok, e}; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return answer.has_value(); }, 30));
    ASSERT_EQ(tasks.size(), 1u);
    // The name travels only as an argument and never appears in the script text, so the shell
    // cannot interpret it.
    EXPECT_EQ(tasks[0].script.arguments, std::vector<std::string>{name});
    EXPECT_EQ(tasks[0].script.text.find(name), std::string::npos);

    // Run as the task runner would, with the command shims first on the path.
    platform::setCommandShimsFolder(BRISQO_TEST_SHIMS_DIR);
    std::string file = root.physical() + "/script.sh";
    std::ofstream(file) << tasks[0].script.text;
    platform::ProcessRequest request;
    request.program = "/bin/bash";
    request.arguments = {file};
    request.arguments.insert(request.arguments.end(), tasks[0].script.arguments.begin(), tasks[0].script.arguments.end());
    request.environment = platform::scriptEnvironment();
    auto ran = platform::runProcess(request);
    // The shims folder is cleared before the assertions, so a failed ASSERT cannot leave it set
    // for later tests.
    platform::setCommandShimsFolder("");
    ASSERT_TRUE(ran);
    EXPECT_EQ(ran->exitStatus, 0) << ran->standardOutput << ran->standardError;
    // An exit status of 0 alone is not enough; the login item with that exact name must be gone
    // from the session list.
    EXPECT_TRUE(platform::sessionLoginItemsSnapshot()->empty());
}

TEST_F(CustomBashScriptTest, TheLoginItemsPreloadRunsOnlyBeforeMojave) {
    // On 10.14.6 the completion runs synchronously and no task is started.
    setSystemVersion("10.14.6");
    bool completed = false;
    CustomBashScript::preloadPreferencesLoginItemsWithCompletion([&] { completed = true; });
    EXPECT_TRUE(completed);
    EXPECT_TRUE(tasks.empty());

    setSystemVersion("10.13.6");
    completed = false;
    CustomBashScript::preloadPreferencesLoginItemsWithCompletion([&] { completed = true; });
    // On 10.13.6 the completion waits for the task's answer on the main queue, so it has not run
    // yet when the call returns.
    EXPECT_FALSE(completed);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return completed; }, 30));
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].timeout, 5.0);
    EXPECT_NE(tasks[0].script.text.find("get the properties of every login item"), std::string::npos);
}

namespace {

// A workspace opener that records each request as a prefixed string and reports success, so the
// test can see which paths were opened or revealed.
class RecordingOpener : public platform::WorkspaceOpener {
public:
    platform::Result<void> openURL(const std::string& url) override { return record("url " + url); }
    platform::Result<void> openFile(const std::string& path) override { return record("open " + path); }
    platform::Result<void> revealFile(const std::string& path) override { return record("reveal " + path); }
    platform::Result<void> record(std::string request) {
        requests.push_back(std::move(request));
        return {};
    }
    std::vector<std::string> requests;
};

}  // namespace

TEST_F(CustomBashScriptTest, ARefusedPermissionOnRevealPostsTheGrantAccessNoticeAndCompletes) {
    root.write("/Applications/Foo.app/Contents/Info.plist", "");
    auto opener = std::make_shared<RecordingOpener>();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    std::vector<std::optional<platform::Error>> notices;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::ShowGrantAccessToControlAppErrorNotificationName()),
        [&](const platform::Notification& n) {
            notices.push_back(AppNotification::GetErrorFromGrantAccessToControlAppErrorNotification(n));
        });
    // The reveal is run twice: first refused, then accepted, and both runs must complete.
    for (auto result : {refused(), BashTaskExecutionResult{true, false, std::nullopt, 0}}) {
        outcome = result;
        bool completed = false;
        CustomBashScript::revealInFinderPathWithCompletion("/Applications/Foo.app", [&] { completed = true; });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return completed; }, 30));
    }
    bool opened = false;
    CustomBashScript::openInFinderFolderWithPathWithCompletion("/Applications", [&] { opened = true; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return opened; }, 30));
    platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);
    platform::NotificationCenter::defaultCenter().removeObserver(token);
    // Only the accepted requests reached the file manager.
    EXPECT_EQ(opener->requests, (std::vector<std::string>{"reveal " + root.phys("/Applications/Foo.app"),
                                                          "open " + root.phys("/Applications")}));
    // Exactly one grant-access notice is posted, for the refused run, and it carries that run's
    // -1743 error.
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_TRUE(notices[0]);
    EXPECT_EQ(notices[0]->code, -1743);
    EXPECT_EQ(tasks[0].script.arguments, std::vector<std::string>{platform::toPhysical("/Applications/Foo.app")});
}

TEST_F(CustomBashScriptTest, ThePaneTaskWarnsFirstOnlyWithAWindowAndUntilSuppressed) {
    auto sheets = ScriptedSheetPresenter::install();
    auto window = makeTestWindow();
    int completions = 0;
    // Each open call is settled at once, so any alert it raises is already showing when the next
    // step checks.
    auto open = [&](const std::string& pane, const platform::WindowHandle& w) {
        CustomBashScript::openPrefPaneInSystemPreferencesByIdWithAlertParentWindowWithCompletion(pane, w, [&] {
            ++completions;
        });
        settle();
    };

    // Without a window: no alert before or after, even when refused.
    outcome = refused();
    // With an empty window handle, the task runs straight away and no alert is shown, not even
    // after a refusal.
    open("com.apple.preference.security", {});
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tasks.size(), 1u);
    EXPECT_TRUE(sheets->alertsShown.empty());
    outcome = BashTaskExecutionResult{true, false, std::nullopt, 0};

    // Declined with the box ticked: nothing runs, and it asks again.
    open("com.apple.preference.security", window);
    ASSERT_EQ(sheets->openAlerts.size(), 1u);
    EXPECT_EQ(sheets->openAlerts[0].alert.buttons.size(), 2u);
    EXPECT_TRUE(sheets->openAlerts[0].alert.suppressionTitle);
    // The second button is "decline". Even with the box ticked, declining completes without a task
    // and does not store the suppression, as the next open shows.
    sheets->answer(platform::kAlertFirstButtonReturn + 1, true);
    settle();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(tasks.size(), 1u);
    open("com.apple.preference.security", window);
    ASSERT_EQ(sheets->openAlerts.size(), 1u);

    // Accepted with the box ticked: the pane opens, and it never asks again.
    sheets->answer(platform::kAlertFirstButtonReturn, true);
    settle();
    EXPECT_EQ(completions, 3);
    ASSERT_EQ(tasks.size(), 2u);
    EXPECT_EQ(tasks[1].script.arguments, std::vector<std::string>{"com.apple.preference.security"});
    open("com.apple.preference.security", window);
    EXPECT_TRUE(sheets->openAlerts.empty());
    EXPECT_EQ(tasks.size(), 3u);
    // Only the two warnings shown so far were ever presented; the third open asked nothing.
    EXPECT_EQ(sheets->alertsShown.size(), 2u);

    // A refused permission is explained after the completion.
    outcome = refused();
    open("com.apple.preference.security", window);
    // The completion for the refused open has already run when the explanation alert appears.
    EXPECT_EQ(completions, 5);
    ASSERT_EQ(sheets->openAlerts.size(), 1u);
    EXPECT_EQ(ScriptedSheetPresenter::buttonTitles(sheets->openAlerts[0].alert).size(), 2u);
    auto opener = std::make_shared<RecordingOpener>();
    // The recording opener is installed while the alert is answered, so whatever the second button
    // opens goes to the recorder and not the real workspace.
    platform::Workspace::sharedWorkspace().setOpenerForTesting(opener);
    sheets->answer(platform::kAlertFirstButtonReturn + 1);
    settle();
    platform::Workspace::sharedWorkspace().setOpenerForTesting(nullptr);

    // An identifier that is not one runs nothing.
    open("com.apple\"; do shell script \"x", window);
    EXPECT_EQ(completions, 6);
    EXPECT_EQ(tasks.size(), 4u);
}
