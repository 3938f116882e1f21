#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SheetPresenter.h"
#include "platform/UserAppleScriptTask.h"
#include "removal/BashTask.h"

// A script kept among the program's resources in protected form and
// installed into the user's Application Scripts folder to run.
struct AppleScript {
    std::string nameInLibrary;            // the installed file, without ".scpt"
    std::string bundleResourceName;
    std::string bundleResourceExtension;

    // "startSeparateTask3", from the resource "astask3.db".
    static const AppleScript& taskStarter();
};

// Asked to let the user grant the Application Scripts folder when the
// script cannot be written there. The continue handler gets true when access
// was granted.
class AppleScriptsManager2Delegate {
public:
    virtual ~AppleScriptsManager2Delegate() = default;
    virtual void appleScriptsManagerNeedAccessToScriptsFolderWithFolder(const std::string& folder,
                                                                       std::function<void(bool)> continueHandler) = 0;
};

// The answers of the grant panel.
inline constexpr int kModalResponseOK = 1;
inline constexpr int kModalResponseCancel = 0;

// Installs and runs the program's stored scripts.
class AppleScriptsManager2 {
public:
    static AppleScriptsManager2& shared();

    // The handler's answer: true and its result text, or false and nothing.
    using Completion = std::function<void(bool, std::optional<std::string>)>;

    // Starts a shell script file through the task starter with its four
    // arguments (script path, "adm" or "", the prompt, the output path).
    void executeShellScript(const ScriptExecutionParameters& parameters,
                            const std::shared_ptr<AppleScriptsManager2Delegate>& delegate, Completion completion);
    // Installs the script when needed and calls its handler "action" with the
    // arguments; the completion runs once, asynchronously, on the main queue.
    void executeScript(const AppleScript& script, std::vector<std::string> arguments,
                       const std::shared_ptr<AppleScriptsManager2Delegate>& delegate, Completion completion);
    // Makes sure the script is installed; the completion gets its path or nothing.
    void installScript(const AppleScript& script, const std::shared_ptr<AppleScriptsManager2Delegate>& delegate,
                       std::function<void(std::optional<std::string>)> completion);
    // Runs the installed script's handler and removes the file after the answer.
    void executeInstalledScript(std::optional<std::string> path, Completion completion, std::vector<std::string> arguments);

    // The user's Application Scripts folder for this program (created when
    // missing), or nothing.
    std::optional<std::string> applicationScriptsFolder() const;
    // Where the script is installed, whether or not it is (nothing is made).
    std::optional<std::string> installedScriptPath(const AppleScript& script) const;

    // Shows the folder panel that grants the folder as a sheet on the window
    // (through the platform's sheet presenter, which keeps it while shown);
    // the completion gets kModalResponseOK when a folder was chosen, else
    // kModalResponseCancel, on the main queue. Without a window: cancel.
    void showGrantAccessPanel(const std::string& folder, const platform::WindowHandle& window,
                              std::function<void(int)> completion);

private:
    enum class InstallState { Installed, NeedsAccess, Failed };
    InstallState tryInstall(const AppleScript& script, std::optional<std::string>& path) const;
    // Loads the installed script into a task, holding the file meanwhile.
    static platform::Result<std::shared_ptr<platform::UserAppleScriptTask>> loadTask(const std::string& path);
    // Runs the loaded task (none: the answer is a failure) and removes the
    // installed file after the answer.
    void runTask(const std::shared_ptr<platform::UserAppleScriptTask>& task, const std::string& path,
                 Completion completion, std::vector<std::string> arguments);
};
