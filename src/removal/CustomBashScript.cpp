/*
 * Offers ready-made shell tasks: launchd commands, Dock defaults import, a preferences daemon
 * restart, and AppleScript requests to the system's applications. Each public method builds a
 * CustomBashScript and passes it with a completion through startTask, either to a BashTaskFactory
 * or to a starter installed for tests. The method then turns the BashTaskExecutionResult into the
 * caller's simpler answer. An AppleScript request carries its one value as a script argument, not
 * inside the script text. A refused automation permission leads to a notification or an alert
 * sheet, and root commands run only as typed helper requests.
 */
#include "removal/CustomBashScript.h"

#include <mutex>

#include "foundation/AppNotification.h"
#include "foundation/Consts.h"
#include "foundation/MacOSVersion.h"
#include "foundation/PromoSettings.h"
#include "platform/Dispatch.h"
#include "platform/Root.h"
#include "platform/SecureDownloader.h"
#include "platform/Workspace.h"
#include "removal/AppleScriptInBash.h"
#include "removal/ASText.h"
#include "removal/BashTaskFactory.h"
#include "removal/ShellPathUtil.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/SystemAlertRequestWarningAlertsLocalizable.h"

namespace {

// The system refused this program the permission to control another one.
constexpr int64_t kAutomationNotPermitted = -1743;
// Seconds; it is passed as the task's time-out, which only the user route keeps.
constexpr double kPreloadTimeout = 5.0;

// The statements inside the tell blocks, Base64-encoded.
constexpr std::string_view kReveal = "cmV2ZWFsICgoaXRlbSAxIG9mIGFyZ3YpIGFzIFBPU0lYIGZpbGUp";
constexpr std::string_view kOpen = "b3BlbiAoKGl0ZW0gMSBvZiBhcmd2KSBhcyBQT1NJWCBmaWxlKQ==";
constexpr std::string_view kDeleteLoginItem = "ZGVsZXRlIGxvZ2luIGl0ZW0gKGl0ZW0gMSBvZiBhcmd2KQ==";
constexpr std::string_view kSetCurrentPane = "c2V0IGN1cnJlbnQgcGFuZSB0byBwYW5lIGlkIChpdGVtIDEgb2YgYXJndik=";
constexpr std::string_view kRevealLoginItemsAnchor =
    "cmV2ZWFsIGFuY2hvciAic3RhcnR1cEl0ZW1zUHJlZiIgb2YgcGFuZSBpZCAiY29tLmFwcGxlLnByZWZlcmVuY2VzLnVzZXJzIg==";
constexpr std::string_view kGetLoginItems = "Z2V0IHRoZSBwcm9wZXJ0aWVzIG9mIGV2ZXJ5IGxvZ2luIGl0ZW0=";

std::mutex& starterMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const BashTaskFactory&)>& testStarter() {
    static std::function<void(const BashTaskFactory&)> s;
    return s;
}

void startTask(std::shared_ptr<BashScript> script, std::function<void(BashTaskExecutionResult)> completion,
               std::optional<double> timeout = std::nullopt) {
    BashTaskFactory factory(std::move(script));
    factory.completion = std::move(completion);
    factory.timeout = timeout;
    std::function<void(const BashTaskFactory&)> starter;
    {
        std::lock_guard lock(starterMutex());
        // The starter is copied under the lock and called outside it, so a starter may itself
        // replace the test starter without a deadlock.
        starter = testStarter();
    }
    if (starter) starter(factory);
    else factory.start();
}

bool succeeded(const BashTaskExecutionResult& result) {
    // A time-out or an unreadable status leaves exitStatus empty, and that counts as failure even
    // when the script ran.
    return result.taskPerformed && result.exitStatus && *result.exitStatus == 0;
}

std::optional<platform::Error> firstError(const BashTaskExecutionResult& result) {
    // Only the first record counts; a result with an empty list behaves like one with no list.
    if (!result.errors || result.errors->empty()) return std::nullopt;
    return result.errors->front();
}

bool isAutomationRefused(const BashTaskExecutionResult& result) {
    auto error = firstError(result);
    return error && error->code == kAutomationNotPermitted;
}

// An AppleScript here-document whose statement (inside `tell`) reads its
// value, when it has one, as the first item of argv.
std::shared_ptr<CustomBashScript> appleScript(const std::function<void(AppleScriptInBash&)>& tell,
                                              std::optional<std::string> value) {
    BashScriptText script;
    auto body = [&](AppleScriptInBash& builder) { builder.tryBlock(tell); };
    if (value) {
        // The value travels as the script's first argument, read back by the argument reader
        // function, and the here-document hands argument slice (0, 1) to AppleScript as its argv.
        script.text = std::string(argumentReaderFunction()) + "brisqo_read_arguments \"$@\"\n" +
                      AppleScriptInBash::hereDocumentWithArguments(AppleScriptInBash::argumentSlice(0, 1), body);
        script.arguments.push_back(std::move(*value));
    } else {
        script.text = AppleScriptInBash::hereDocumentWithBody(body);
    }
    // These scripts never ask for administrator rights.
    return std::make_shared<CustomBashScript>(std::move(script), false);
}

// The tasks after which the user only needs to hear of a refused permission.
std::function<void(BashTaskExecutionResult)> noticeOnRefusal(std::function<void()> completion) {
    return [completion = std::move(completion)](BashTaskExecutionResult result) {
        // The notification comes before the caller's completion, which runs whatever the result.
        if (isAutomationRefused(result))
            AppNotification::CreateShowGrantAccessToControlAppErrorNotificationWithError(firstError(result));
        if (completion) completion();
    };
}

// Finder's answer decides: once it has accepted the request, the desktop's
// file manager shows (or opens) the item, which Finder would do on a Mac.
void finderTask(std::string_view statement, const std::string& path, bool reveal, std::function<void()> completion) {
    // The script gets the host form of the path, while the workspace calls below get the path as
    // given.
    auto script = appleScript(
        [statement](AppleScriptInBash& b) {
            b.tellFinder([statement](AppleScriptInBash& t) {
                t.addLine(ASText::decode(statement));
                t.activate();
            });
        },
        ShellPathUtil::hostPath(path));
    auto notice = noticeOnRefusal(std::move(completion));
    startTask(script, [path, reveal, notice](BashTaskExecutionResult result) {
        // The file manager acts only when the task ran and printed no error record; the exit
        // status is not consulted, and notice runs either way.
        if (result.taskPerformed && !firstError(result)) {
            auto& workspace = platform::Workspace::sharedWorkspace();
            (void)(reveal ? workspace.activateFileViewerSelectingFile(path) : workspace.openFile(path));
        }
        notice(std::move(result));
    });
}

void commandTask(std::vector<std::string> command, bool asRoot, std::function<void(bool)> completion) {
    if (command.empty()) {
        // Nothing to run has not succeeded.
        platform::mainQueue().async([completion = std::move(completion)] {
            if (completion) completion(false);
        });
        return;
    }
    std::optional<RootHelperProtocol::Request> request;
    // Example: {"launchctl","remove","x"} as root yields an UnloadJob request, while
    // {"rm","-rf","/x"} yields none and fails at once without a task.
    if (asRoot && !(request = CustomBashScript::jobRequestForCommand(command))) {
        // Root runs no command line: only the typed launchd requests.
        platform::mainQueue().async([completion = std::move(completion)] {
            if (completion) completion(false);
        });
        return;
    }
    // The script runs its arguments as one command, so the shell never parses the command as text;
    // for root, buildRootSteps hands on the typed request set next.
    auto script = std::make_shared<CustomBashScript>(BashScriptText{"\"$@\"\n", std::move(command)}, asRoot);
    if (request) script->setRootRequest(std::move(*request));
    startTask(script, [completion = std::move(completion)](BashTaskExecutionResult result) {
        if (completion) completion(succeeded(result));
    });
}

// The help page on the permission to control other applications.
void openGrantAccessManual() {
    auto url = PromoSettings::shared().getGrantAccessManualURL();
    // Only an HTTPS address is opened; a missing or other address does nothing.
    if (url && platform::SecureDownloader::isHTTPSURL(*url)) (void)platform::Workspace::sharedWorkspace().openURL(*url);
}

void showPaneErrorAlert(const platform::WindowHandle& window, const std::string& appName) {
    platform::Alert alert;
    alert.messageText = SystemAlertRequestWarningAlertsLocalizable::errorAlertTitleWithAppName(appName);
    alert.informativeText = SystemAlertRequestWarningAlertsLocalizable::errorAlertDescriptionWithAppName(appName);
    alert.buttons = {
        {SystemAlertRequestWarningAlertsLocalizable::errorAlertAcceptButtonTitle(), platform::kAlertFirstButtonReturn},
        {SystemAlertRequestWarningAlertsLocalizable::errorAlertReadMoreButtonTitle(),
         platform::kAlertFirstButtonReturn + 1}};
    platform::showAlertSheet(window, alert, platform::AlertResponse{platform::kAlertFirstButtonReturn, false},
                             [](platform::AlertResponse response) {
                                 // Only the second button opens the manual.
                                 if (response.returnCode == platform::kAlertFirstButtonReturn + 1)
                                     openGrantAccessManual();
                             });
}

}  // namespace

std::shared_ptr<CustomBashScript> CustomBashScript::initWithScriptRequireAdminPrivileges(std::string script,
                                                                                       bool requireAdminPrivileges) {
    return std::make_shared<CustomBashScript>(BashScriptText{std::move(script), {}}, requireAdminPrivileges);
}

std::shared_ptr<CustomBashScript> CustomBashScript::knowledgeBaseScriptRequireAdminPrivileges(
    std::string script, bool requireAdminPrivileges, std::optional<RootHelperProtocol::ScriptPlace> place) {
    auto made = initWithScriptRequireAdminPrivileges(std::move(script), requireAdminPrivileges);
    // Every knowledge-base script is confined to root. Only a privileged one with a place gets a
    // RunKnowledgeBaseScript request, so a privileged one without a place has no root step.
    made->setConfineToRoot(true);
    if (requireAdminPrivileges && place) {
        RootHelperProtocol::Request request;
        request.operation = RootHelperProtocol::Operation::RunKnowledgeBaseScript;
        request.script = std::move(*place);
        made->setRootRequest(std::move(request));
    }
    return made;
}

std::vector<RootStep> CustomBashScript::buildRootSteps() {
    if (!m_rootRequest) return {};
    // A script without a request has no root steps.
    return {{*m_rootRequest, nullptr}};
}

std::optional<RootHelperProtocol::Request> CustomBashScript::jobRequestForCommand(const std::vector<std::string>& command) {
    RootHelperProtocol::Request request;
    request.domain = RootHelperProtocol::JobDomain::System;
    // Only two exact shapes are accepted, both in the system domain: "launchctl load -wF <plist>",
    // with the plist path made logical, and "launchctl remove <label>". An extra flag or argument
    // gives nothing.
    if (command.size() == 4 && command[0] == "launchctl" && command[1] == "load" && command[2] == "-wF") {
        request.operation = RootHelperProtocol::Operation::LoadJob;
        request.paths = {platform::toLogical(command[3])};
        return request;
    }
    if (command.size() == 3 && command[0] == "launchctl" && command[1] == "remove") {
        request.operation = RootHelperProtocol::Operation::UnloadJob;
        request.name = command[2];
        return request;
    }
    return std::nullopt;
}

void CustomBashScript::setTaskStarterForTesting(std::function<void(const BashTaskFactory&)> starter) {
    std::lock_guard lock(starterMutex());
    testStarter() = std::move(starter);
}

void CustomBashScript::runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath(const std::string& path,
                                                                            std::function<void(bool)> completion) {
    auto script = std::make_shared<CustomBashScript>(
        BashScriptText{"defaults import com.apple.dock \"$1\"", {ShellPathUtil::hostPath(path)}}, false);
    startTask(script, [completion = std::move(completion)](BashTaskExecutionResult result) {
        if (completion) completion(succeeded(result));
    });
}

void CustomBashScript::runKillAllPreferences() {
    // The outcome is ignored.
    startTask(initWithScriptRequireAdminPrivileges("killall cfprefsd", false), [](BashTaskExecutionResult) {});
}

void CustomBashScript::changeLoginItemsByCodeWithCompetion(std::vector<std::string> command,
                                                           std::function<void(bool)> completion) {
    commandTask(std::move(command), false, std::move(completion));
}

void CustomBashScript::changeLaunchAgentByCodeWithCompetion(std::vector<std::string> command,
                                                            std::function<void(bool)> completion) {
    commandTask(std::move(command), true, std::move(completion));
}

void CustomBashScript::removeUserLoginItemWithNameCompletion(
    const std::string& name, std::function<void(bool, std::optional<platform::Error>)> completion) {
    auto script = appleScript(
        [](AppleScriptInBash& b) {
            b.tellSystemEvents([](AppleScriptInBash& t) { t.addLine(ASText::decode(kDeleteLoginItem)); });
        },
        name);
    startTask(script, [completion = std::move(completion)](BashTaskExecutionResult result) {
        if (!completion) return;
        // An error record wins: the caller gets false with it. Otherwise success only means the
        // task ran, whatever its exit status.
        if (auto error = firstError(result)) completion(false, error);
        else completion(result.taskPerformed, std::nullopt);
    });
}

void CustomBashScript::revealInFinderPathWithCompletion(const std::string& path, std::function<void()> completion) {
    finderTask(kReveal, path, true, std::move(completion));
}

void CustomBashScript::openInFinderFolderWithPathWithCompletion(const std::string& path,
                                                                std::function<void()> completion) {
    finderTask(kOpen, path, false, std::move(completion));
}

void CustomBashScript::openLoginItemsInSystemPreferencesWithCompletion(std::function<void()> completion) {
    auto script = appleScript(
        [](AppleScriptInBash& b) {
            b.tellSystemPreferences([](AppleScriptInBash& t) {
                t.addLine(ASText::decode(kRevealLoginItemsAnchor));
                t.activate();
            });
        },
        std::nullopt);
    startTask(script, noticeOnRefusal(std::move(completion)));
}

void CustomBashScript::preloadPreferencesLoginItemsWithCompletion(std::function<void()> completion) {
    // From 10.14 on nothing is preloaded, and the completion runs at once on the calling thread.
    if (MacOSVersion::GetInstance().is_10_14_orHigher()) {
        if (completion) completion();
        return;
    }
    auto script = appleScript(
        [](AppleScriptInBash& b) {
            b.tellSystemEvents([](AppleScriptInBash& t) { t.addLine(ASText::decode(kGetLoginItems)); });
        },
        std::nullopt);
    startTask(script, noticeOnRefusal(std::move(completion)), kPreloadTimeout);
}

void CustomBashScript::openPrefPaneInSystemPreferencesByIdWithAlertParentWindowWithCompletion(
    const std::string& paneIdentifier, const platform::WindowHandle& window, std::function<void()> completion) {
    // An identifier that fails the check runs no task, but the completion still runs.
    if (!ShellPathUtil::isValidIdentifier(paneIdentifier)) {
        if (completion) completion();
        return;
    }
    const std::string appName = Consts::GetInstance().getAppName();
    const bool newerSystem = MacOSVersion::GetInstance().is_10_14_orHigher();
    auto runPane = [paneIdentifier, window, appName, newerSystem, completion] {
        auto script = appleScript(
            [](AppleScriptInBash& b) {
                b.tellSystemPreferences([](AppleScriptInBash& t) {
                    t.addLine(ASText::decode(kSetCurrentPane));
                    t.activate();
                });
            },
            paneIdentifier);
        startTask(script, [window, appName, newerSystem, completion](BashTaskExecutionResult result) {
            if (completion) completion();
            // The completion runs before the error alert, which needs a refused permission, a
            // 10.14 or newer system and a window that still exists.
            if (isAutomationRefused(result) && newerSystem && !window.expired()) showPaneErrorAlert(window, appName);
        });
    };

    auto& settings = UserDefaultsSettings::GetInstance();
    // The warning appears only when a window exists, the system is 10.14 or newer, and the user
    // has not turned the warning off.
    if (window.expired() || !newerSystem || !settings.showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert()) {
        runPane();
        return;
    }
    platform::Alert alert;
    alert.messageText = SystemAlertRequestWarningAlertsLocalizable::warningAlertTitleWithAppName(appName);
    alert.informativeText = SystemAlertRequestWarningAlertsLocalizable::warningAlertDescriptionWithAppName(appName);
    alert.suppressionTitle = SystemAlertRequestWarningAlertsLocalizable::warningAlertSuppressionCheckboxTitle();
    alert.buttons = {
        {SystemAlertRequestWarningAlertsLocalizable::warningAlertAcceptButtonTitle(), platform::kAlertFirstButtonReturn},
        {.title = SystemAlertRequestWarningAlertsLocalizable::warningAlertDeclineButtonTitle(),
         .returnCode = platform::kAlertFirstButtonReturn + 1,
         .isCancel = true}};
    platform::showAlertSheet(window, alert, platform::AlertResponse{platform::kAlertFirstButtonReturn + 1, false},
                             [runPane, completion](platform::AlertResponse response) {
                                 // Any answer but the first button, decline included, ends without
                                 // opening the pane.
                                 if (response.returnCode != platform::kAlertFirstButtonReturn) {
                                     if (completion) completion();
                                     return;
                                 }
                                 // The suppression choice is saved only when the user accepts.
                                 if (response.suppressionChecked)
                                     UserDefaultsSettings::GetInstance()
                                         .setShowOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert(false);
                                 runPane();
                             });
}
