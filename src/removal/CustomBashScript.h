#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/SheetPresenter.h"
#include "removal/BashScript.h"

struct BashTaskFactory;

// A script object with a fixed text, and the program's canned system tasks.
// Each task builds one fixed script, runs it as the user (only the launch
// agents' command runs as root) and reports on the main queue. Values (paths,
// login-item names, pane identifiers, commands) always travel as arguments;
// the texts never contain them.
class CustomBashScript : public BashScript {
public:
    CustomBashScript(BashScriptText script, bool requireAdminPrivileges)
        : m_script(std::move(script)), m_requireAdminPrivileges(requireAdminPrivileges) {}
    // initWithScript:requireAdminPrivileges: — a text without arguments.
    static std::shared_ptr<CustomBashScript> initWithScriptRequireAdminPrivileges(std::string script,
                                                                                  bool requireAdminPrivileges);
    // A knowledge-base script: the same, confined to the tree. One that
    // needs administrator rights runs as root only through its place in the
    // knowledge base, where the privileged helper reads and checks it
    // itself; without a place it is not performed.
    static std::shared_ptr<CustomBashScript> knowledgeBaseScriptRequireAdminPrivileges(
        std::string script, bool requireAdminPrivileges,
        std::optional<RootHelperProtocol::ScriptPlace> place = std::nullopt);

    bool requireAdminPrivileges() const override { return m_requireAdminPrivileges; }
    void setRequireAdminPrivileges(bool value) { m_requireAdminPrivileges = value; }
    bool allowBackgroundBuild() const override { return true; }
    BashScriptText buildScript() override { return m_script; }
    // A knowledge-base script names macOS paths literally: it runs confined
    // to the tree (see BashScript), and a compound that holds it too.
    bool confineToRoot() const override { return m_confineToRoot; }
    void setConfineToRoot(bool value) { m_confineToRoot = value; }
    // What root does for this script: the typed request set here, if any.
    std::vector<RootStep> buildRootSteps() override;
    void setRootRequest(RootHelperProtocol::Request request) { m_rootRequest = std::move(request); }
    // The typed request of a launchd command the program runs as root:
    // "launchctl load -wF FILE" (a host path) or "launchctl remove LABEL", in
    // the system domain; nothing for any other command.
    static std::optional<RootHelperProtocol::Request> jobRequestForCommand(const std::vector<std::string>& command);

    // "defaults import com.apple.dock" of the property list; YES once the
    // import ran and succeeded.
    static void runBashTaskToSynchronizeDockDefaultsUsingPlistAtPath(const std::string& path,
                                                                     std::function<void(bool)> completion);
    // Makes the preference daemons reread their files; nobody waits.
    static void runKillAllPreferences();
    // A command (program and arguments) that changes login items, as the
    // user; YES once it ran and exited with 0.
    static void changeLoginItemsByCodeWithCompetion(std::vector<std::string> command,
                                                    std::function<void(bool)> completion);
    // The same for launch agents, as root: only the launchd commands of
    // jobRequestForCommand, as typed requests; any other is not run.
    static void changeLaunchAgentByCodeWithCompetion(std::vector<std::string> command,
                                                     std::function<void(bool)> completion);
    // Deletes the session's login item of that name; NO with the first
    // error the script reported, or whether the task ran.
    static void removeUserLoginItemWithNameCompletion(
        const std::string& name, std::function<void(bool, std::optional<platform::Error>)> completion);
    // Finder shows (reveal) or opens the item, through the desktop's file
    // manager once Finder's task accepted it; the completion follows the task.
    static void revealInFinderPathWithCompletion(const std::string& path, std::function<void()> completion);
    static void openInFinderFolderWithPathWithCompletion(const std::string& path, std::function<void()> completion);
    // System Preferences shows the login items.
    static void openLoginItemsInSystemPreferencesWithCompletion(std::function<void()> completion);
    // Reads the login items once so that System Events has them ready (5 s
    // at most). From macOS 10.14 on nothing runs and the completion is
    // called before returning.
    static void preloadPreferencesLoginItemsWithCompletion(std::function<void()> completion);
    // System Preferences shows the pane ([A-Za-z0-9._-]+; any other
    // identifier runs nothing). With a window, from 10.14 on, a warning comes
    // first unless the user suppressed it, and a refused permission is
    // explained afterwards.
    static void openPrefPaneInSystemPreferencesByIdWithAlertParentWindowWithCompletion(
        const std::string& paneIdentifier, const platform::WindowHandle& window, std::function<void()> completion);

    // Tests: tasks go to `starter` instead of the task manager until called
    // with nullptr.
    static void setTaskStarterForTesting(std::function<void(const BashTaskFactory&)> starter);

private:
    BashScriptText m_script;
    bool m_requireAdminPrivileges = false;
    bool m_confineToRoot = false;
    std::optional<RootHelperProtocol::Request> m_rootRequest;
};
