/*
 * Installs a stored script into the user's Application Scripts folder and runs its handler,
 * answering once on the main queue. executeScript calls tryInstall, which decompresses the bundle
 * resource into place when no file is there. When nothing can be written, the delegate is asked
 * for folder access; once access is granted, the flow resumes on the main queue through
 * installScript and then executeInstalledScript. Loading holds the file in use, and runTask
 * removes it after the answer unless another run holds it. Because of this, runs sharing the one
 * file reinstall it when it vanishes between install and load.
 */
#include "removal/AppleScriptsManager2.h"

#include <sys/stat.h>

#include <cerrno>

#include "foundation/Consts.h"
#include "knowledge/DataDecompressor.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/UserAppleScriptTask.h"
#include "platform/UserDatabase.h"
#include "strings/AppleScriptsManager2Localizable.h"

namespace {

// The stored scripts are small; anything larger is not one of them.
constexpr uint64_t kStoredScriptLimit = 4u * 1024 * 1024;

// lstat looks at a symbolic link itself, so a link counts as present whatever it points to.
bool existsWithoutTraversingLink(const std::string& path) {
    struct stat st {};
    return ::lstat(platform::toPhysical(path).c_str(), &st) == 0;
}

// Rejects empty text, "." and "..", and any character beyond letters, digits, '.', '_' and '-'.
// The identifier therefore cannot add path components; for example, "a/b" fails on '/'.
bool isPlainIdentifier(std::string_view id) {
    if (id.empty() || id == "." || id == "..") return false;
    for (char c : id)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-')) return false;
    return true;
}

// A null completion is dropped; otherwise the answer is posted asynchronously to the main queue
// and never called inline.
void answerOnMain(AppleScriptsManager2::Completion completion, bool ok, std::optional<std::string> result) {
    if (!completion) return;
    platform::mainQueue().async([completion = std::move(completion), ok, result = std::move(result)] {
        completion(ok, result);
    });
}

}  // namespace

const AppleScript& AppleScript::taskStarter() {
    static const AppleScript script{"startSeparateTask3", "astask3", "db"};
    return script;
}

AppleScriptsManager2& AppleScriptsManager2::shared() {
    static AppleScriptsManager2 instance;
    return instance;
}

// Builds the same path that tryInstall uses but creates no folder. Returns nothing when there is
// no bundle, no identifier, or an identifier that is not plain.
std::optional<std::string> AppleScriptsManager2::installedScriptPath(const AppleScript& script) const {
    auto bundle = platform::Bundle::mainBundle();
    std::optional<std::string> id = bundle ? bundle->bundleIdentifier() : std::nullopt;
    if (!id || !isPlainIdentifier(*id)) return std::nullopt;
    return platform::homeDirectory() + "/Library/Application Scripts/" + *id + "/" + script.nameInLibrary + ".scpt";
}

std::optional<std::string> AppleScriptsManager2::applicationScriptsFolder() const {
    auto bundle = platform::Bundle::mainBundle();
    std::optional<std::string> id = bundle ? bundle->bundleIdentifier() : std::nullopt;
    if (!id || !isPlainIdentifier(*id)) return std::nullopt;
    const std::string folder = platform::homeDirectory() + "/Library/Application Scripts/" + *id;
    // An existing directory is used as it is; otherwise one is created with mode 0700, and a
    // failed creation yields nothing.
    if (!platform::isDirectory(folder) && !platform::createDirectory(folder, true, 0700)) return std::nullopt;
    return folder;
}

// Installed when something already sits at path or the write produced it. Failed when there is no
// folder or no resource. NeedsAccess when the resource was found but no file appeared afterwards,
// which includes a failed read or decompression. path is set only once the folder is known.
AppleScriptsManager2::InstallState AppleScriptsManager2::tryInstall(const AppleScript& script,
                                                                   std::optional<std::string>& path) const {
    std::optional<std::string> folder = applicationScriptsFolder();
    if (!folder) return InstallState::Failed;
    path = platform::appendPathComponent(*folder, script.nameInLibrary + ".scpt");
    // An existing file is reused without looking at its contents.
    if (existsWithoutTraversingLink(*path)) return InstallState::Installed;
    auto bundle = platform::Bundle::mainBundle();
    std::optional<std::string> resource =
        bundle ? bundle->pathForResource(script.bundleResourceName, script.bundleResourceExtension) : std::nullopt;
    if (!resource) return InstallState::Failed;
    platform::Result<std::string> stored = platform::readFile(*resource, kStoredScriptLimit);
    if (stored) {
        if (std::optional<std::string> plain = DataDecompressor::decompressData(*stored)) {
            // Replaces whatever name appeared meanwhile (a link included), never writes through it.
            (void)platform::writeFileAtomically(*path, *plain, 0600);
        }
    }
    // Whether the write worked is judged only by a file being at the path now.
    if (existsWithoutTraversingLink(*path)) return InstallState::Installed;
    return InstallState::NeedsAccess;
}

void AppleScriptsManager2::executeShellScript(const ScriptExecutionParameters& parameters,
                                              const std::shared_ptr<AppleScriptsManager2Delegate>& delegate,
                                              Completion completion) {
    // Four positional arguments, always in this order: script path, "adm" or empty, the prompt
    // with the app's name, and the output path.
    std::vector<std::string> arguments{
        parameters.scriptPath, parameters.useAdminPrivileges ? "adm" : "",
        AppleScriptsManager2Localizable::makeChangesPromptWithAppName(Consts::GetInstance().getAppName()),
        parameters.outputPath};
    executeScript(AppleScript::taskStarter(), std::move(arguments), delegate, std::move(completion));
}

void AppleScriptsManager2::executeScript(const AppleScript& script, std::vector<std::string> arguments,
                                         const std::shared_ptr<AppleScriptsManager2Delegate>& delegate,
                                         Completion completion) {
    std::optional<std::string> path;
    // The installed file is shared with the program's other runs, each of
    // which removes it after its own task: one gone before its task loaded
    // it is installed again.
    for (int attempt = 0;; ++attempt) {
        // At most five passes. Each pass reinstalls if the file vanished (an ENOENT load error)
        // before it could be loaded. On the fifth pass, or on any other load result, the task
        // runs.
        const InstallState state = tryInstall(script, path);
        // Leaving the loop means access must be asked of the delegate.
        if (state == InstallState::NeedsAccess) break;
        if (state == InstallState::Failed) {
            answerOnMain(std::move(completion), false, std::nullopt);
            return;
        }
        auto task = loadTask(*path);
        if (task || task.error().code != ENOENT || attempt == 4) {
            // A failed load passes a null task, which runTask answers with false.
            runTask(task ? *task : nullptr, *path, std::move(completion), std::move(arguments));
            return;
        }
    }
    // Without a delegate no access can be asked for, so the answer is false.
    if (!delegate) {
        answerOnMain(std::move(completion), false, std::nullopt);
        return;
    }
    std::optional<std::string> folder = applicationScriptsFolder();
    // An empty folder string is passed when the folder cannot be made. The continuation owns the
    // completion and arguments, since the delegate may answer later.
    delegate->appleScriptsManagerNeedAccessToScriptsFolderWithFolder(
        folder.value_or(""), [this, script, delegate, completion = std::move(completion),
                              arguments = std::move(arguments)](bool granted) mutable {
            if (!granted) {
                answerOnMain(std::move(completion), false, std::nullopt);
                return;
            }
            // After a grant, the work moves to the main queue and goes through installScript,
            // which may ask again, then to executeInstalledScript.
            platform::mainQueue().async([this, script, delegate, completion = std::move(completion),
                                         arguments = std::move(arguments)]() mutable {
                installScript(script, delegate,
                              [this, completion = std::move(completion),
                               arguments = std::move(arguments)](std::optional<std::string> installed) mutable {
                                  executeInstalledScript(std::move(installed), std::move(completion), std::move(arguments));
                              });
            });
        });
}

void AppleScriptsManager2::installScript(const AppleScript& script,
                                         const std::shared_ptr<AppleScriptsManager2Delegate>& delegate,
                                         std::function<void(std::optional<std::string>)> completion) {
    std::optional<std::string> path;
    // Unlike executeScript, this path calls the completion inline, not through the main queue,
    // once the state is settled.
    switch (tryInstall(script, path)) {
    case InstallState::Installed:
        if (completion) completion(path);
        return;
    case InstallState::Failed:
        if (completion) completion(std::nullopt);
        return;
    case InstallState::NeedsAccess:
        break;
    }
    if (!delegate) {
        if (completion) completion(std::nullopt);
        return;
    }
    std::optional<std::string> folder = applicationScriptsFolder();
    delegate->appleScriptsManagerNeedAccessToScriptsFolderWithFolder(
        folder.value_or(""), [this, script, delegate, completion = std::move(completion)](bool granted) mutable {
            if (!granted) {
                if (completion) completion(std::nullopt);
                return;
            }
            platform::mainQueue().async([this, script, delegate, completion = std::move(completion)]() mutable {
                // If the file still cannot be written after a grant, the delegate is asked again,
                // as long as the user keeps granting.
                installScript(script, delegate, std::move(completion));
            });
        });
}

void AppleScriptsManager2::executeInstalledScript(std::optional<std::string> path, Completion completion,
                                                  std::vector<std::string> arguments) {
    // Nothing here means the install failed or access was refused.
    if (!path) {
        answerOnMain(std::move(completion), false, std::nullopt);
        return;
    }
    auto task = loadTask(*path);
    runTask(task ? *task : nullptr, *path, std::move(completion), std::move(arguments));
}

platform::Result<std::shared_ptr<platform::UserAppleScriptTask>> AppleScriptsManager2::loadTask(const std::string& path) {
    // Held while it loads: another run (its start-up clean-up, or the end of
    // its own task) removes the script only when no one holds it.
    auto held = platform::holdFileInUse(path);
    // The hold's error is returned as it is; executeScript compares its code with ENOENT to decide
    // whether to reinstall.
    if (!held) return held.error();
    return platform::UserAppleScriptTask::make(path);
}

void AppleScriptsManager2::runTask(const std::shared_ptr<platform::UserAppleScriptTask>& task, const std::string& path,
                                   Completion completion, std::vector<std::string> arguments) {
    if (!task) {
        answerOnMain(std::move(completion), false, std::nullopt);
        return;
    }
    // The path is captured by value because the file is removed inside the answer handler, after
    // the completion has been posted.
    task->executeAction(std::move(arguments), [path, completion = std::move(completion)](
                                                  platform::Result<std::string> answer) mutable {
        if (answer) answerOnMain(std::move(completion), true, std::move(*answer));
        else answerOnMain(std::move(completion), false, std::nullopt);
        // Every run installs the script afresh; one that another run is
        // loading stays for that run to remove.
        (void)platform::removeFileNoOneHolds(path);
    });
}

void AppleScriptsManager2::showGrantAccessPanel(const std::string& folder, const platform::WindowHandle& window,
                                               std::function<void(int)> completion) {
    platform::FolderOpenPanel panel;
    panel.message = AppleScriptsManager2Localizable::message();
    panel.prompt = AppleScriptsManager2Localizable::prompt();
    panel.directory = folder;
    platform::showFolderOpenPanelSheet(window, panel,
                                       [completion = std::move(completion)](std::optional<std::string> chosen) {
                                           // Only whether a folder was chosen reaches the
                                           // completion, never which one.
                                           if (completion) completion(chosen ? kModalResponseOK : kModalResponseCancel);
                                       });
}
