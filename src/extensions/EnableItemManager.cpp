/*
 * Switches launchd jobs and sandboxed login items on and off by building launchctl commands and
 * running them through CustomBashScript, once labels, bundle IDs and job files have passed shape
 * and ownership checks. For a login item it writes a job file from the bundled template into the
 * user's Caches folder and loads or unloads that file. After each launch-agent command, the item's
 * enabled state is read back from launchd's job lists. Input that fails a check gets false at
 * once, and no command runs.
 */
#include "extensions/EnableItemManager.h"

#include <cctype>
#include <vector>

#include "extensions/LaunchAgentExtItem.h"
#include "extensions/LoginItemExtItem.h"
#include "foundation/MacOSVersion.h"
#include "foundation/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/LaunchServices.h"
#include "platform/LaunchdJobs.h"
#include "platform/Root.h"
#include "removal/CustomBashScript.h"

namespace {

// Input that fails a check is answered with false synchronously, on the caller's thread.
void answerAtOnce(const std::function<void(bool)>& completion) {
    if (completion) completion(false);
}

}  // namespace

bool EnableItemManager::isAcceptableLabel(std::string_view label) {
    // A leading '-' is refused, so a label can never stand as a command option. Otherwise only
    // letters, digits, '.', '_' and '-' pass: "com.example.agent" passes, while "a b" and "-w"
    // fail.
    if (label.empty() || label.front() == '-') return false;
    for (char c : label)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') return false;
    return true;
}

bool EnableItemManager::isAcceptableBundleID(std::string_view bundleID) {
    // A bundle ID also names a file in Caches, so "..", as in "a..b", is refused as well, even
    // though every character in it passes.
    return isAcceptableLabel(bundleID) && bundleID.find("..") == std::string_view::npos;
}

// True on systems older than 10.10, where the sandboxed login-item command uses "-wF" instead of
// "-w".
bool EnableItemManager::is10_9andOlder() const { return !MacOSVersion::GetInstance().is_10_10_orHigher(); }

bool EnableItemManager::isSystemJobFile(const std::string& path) {
    // The folder test is made on the normalized path.
    const std::string file = platform::normalizePath(path);
    const std::string folder = platform::deletingLastPathComponent(file);
    // Only files directly inside these two folders count; a file in a subfolder, or in the user's
    // own LaunchAgents, does not.
    if (folder != "/Library/LaunchAgents" && folder != "/Library/LaunchDaemons") return false;
    // The file and every folder on its way are root's alone, so what root's
    // launchctl reads is what was checked here.
    for (const std::string& step : {std::string("/"), std::string("/Library"), folder, file}) {
        auto info = platform::fileInfoWithoutFlags(step, false);
        // Each step must exist, be owned by uid 0 and have no group or other write bit (mode &
        // 022). The last step must be a regular file and the others directories.
        if (!info || info->uid != 0 || (info->mode & 022) != 0) return false;
        if (step == file ? !info->isRegular() : !info->isDirectory()) return false;
    }
    return true;
}

bool EnableItemManager::isJobLoaded(const std::string& label) {
    // A label counts as loaded if any job in either the user or the system domain has exactly that
    // Label.
    for (auto domain : {platform::LaunchdDomain::User, platform::LaunchdDomain::System})
        for (const auto& job : platform::launchdJobDictionaries(domain))
            if (platform::plistString(job, "Label") == std::optional<std::string>(label)) return true;
    return false;
}

void EnableItemManager::runLaunchAgentCommand(std::vector<std::string> command, const std::optional<std::string>& jobFile,
                                              std::function<void(bool)> completion) {
    // A job goes only into the domain of its folder: the user's own job
    // files as the user alone; root's system job files as the user first
    // (the program itself), then as root, both always run, and the root
    // command's outcome is the answer.
    if (!jobFile || !isSystemJobFile(*jobFile)) {
        // With no job file, or one that fails isSystemJobFile, only the user's command runs, and
        // its result is the answer.
        CustomBashScript::changeLoginItemsByCodeWithCompetion(std::move(command), std::move(completion));
        return;
    }
    CustomBashScript::changeLoginItemsByCodeWithCompetion(
        command, [command, completion = std::move(completion)](bool) mutable {
            CustomBashScript::changeLaunchAgentByCodeWithCompetion(std::move(command), std::move(completion));
        });
}

void EnableItemManager::enableLaunchAgentItemWithCompletion(const std::shared_ptr<LaunchAgentExtItem>& item,
                                                            std::function<void(bool)> completion) {
    // A job whose label could never be handed back to launchctl is not
    // loaded either: it could not be switched off again from here.
    if (!item || !item->executablePath() || !item->label() || !isAcceptableLabel(*item->label()))
        return answerAtOnce(completion);
    std::vector<std::string> command{"launchctl", "load", "-wF", platform::toPhysical(*item->executablePath())};
    runLaunchAgentCommand(std::move(command), item->executablePath(), [item, completion = std::move(completion)](bool success) {
        // The enabled state comes from launchd, not from the command's result, so a failed load of
        // a job that was already loaded still leaves the item enabled.
        item->setIsEnabled(isJobLoaded(*item->label()));
        if (completion) completion(success);
    });
}

void EnableItemManager::disableLaunchAgentItemWithCompletion(const std::shared_ptr<LaunchAgentExtItem>& item,
                                                             std::function<void(bool)> completion) {
    // Disabling needs only a label. Without an executable path, the command runs as the user
    // alone.
    if (!item || !item->label() || !isAcceptableLabel(*item->label())) return answerAtOnce(completion);
    std::vector<std::string> command{"launchctl", "remove", *item->label()};
    runLaunchAgentCommand(std::move(command), item->executablePath(), [item, completion = std::move(completion)](bool success) {
        item->setIsEnabled(isJobLoaded(*item->label()));
        if (completion) completion(success);
    });
}

std::optional<platform::PlistDict> EnableItemManager::createLoginItemSetupDictionaryForBundleID(
    const std::optional<std::string>& bundleID) {
    // nullopt is returned for a missing or refused ID, an ID with no application, a missing
    // template resource or an unreadable template.
    if (!bundleID || !isAcceptableBundleID(*bundleID)) return std::nullopt;
    auto applications = platform::applicationURLsForBundleIdentifier(*bundleID);
    if (applications.empty()) return std::nullopt;
    // When several applications answer to the ID, the first one listed is used.
    const std::string& application = applications.front();
    auto bundle = platform::Bundle::mainBundle();
    auto templatePath = bundle ? bundle->pathForResource("template", "plist") : std::nullopt;
    auto job = templatePath ? platform::readPropertyListDictionary(*templatePath) : std::nullopt;
    if (!job) return std::nullopt;
    // The first program argument becomes the application path, and is added if the array is empty.
    // A null value is dropped, and any other type is left as it is.
    if (platform::PlistArray* arguments = (*job)["ProgramArguments"].asArray()) {
        if (arguments->empty()) arguments->push_back(application);
        else (*arguments)[0] = application;
    } else if ((*job)["ProgramArguments"].isNull()) {
        job->erase("ProgramArguments");
    }
    (*job)["Label"] = *bundleID;
    (*job)["WorkingDirectory"] = platform::deletingLastPathComponent(application);
    return job;
}

std::optional<std::string> EnableItemManager::createLoginItemSetupPlistForBundleID(const std::optional<std::string>& bundleID) {
    auto job = createLoginItemSetupDictionaryForBundleID(bundleID);
    if (!job) return std::nullopt;
    const std::string caches = PathsGenerator::GetInstance().buildUserLibraryDirectory() + "/Caches";
    if (!platform::createDirectory(caches)) return std::nullopt;
    // An accepted ID has no '/', so "com.example.helper" gives Caches/com.example.helper.plist,
    // directly inside Caches.
    const std::string path = caches + "/" + *bundleID + ".plist";
    // The atomic write replaces whatever stands at the name, a link included.
    if (!platform::writePropertyList(path, platform::PlistValue(*job))) return std::nullopt;
    return path;
}

void EnableItemManager::switchSandboxedLoginItem(const std::shared_ptr<LoginItemExtItem>& item, bool enable,
                                                 std::function<void(bool)> completion) {
    // A null item counts as a failure.
    auto jobFile = item ? createLoginItemSetupPlistForBundleID(item->bundleID()) : std::nullopt;
    if (!jobFile) return answerAtOnce(completion);
    std::vector<std::string> command{"launchctl", enable ? "load" : "unload", is10_9andOlder() ? "-wF" : "-w",
                                     platform::toPhysical(*jobFile)};
    CustomBashScript::changeLoginItemsByCodeWithCompetion(
        std::move(command), [item, enable, jobFile = *jobFile, completion = std::move(completion)](bool success) {
            // On failure the item is set to the opposite of the request, its presumed earlier
            // state, without asking launchd. The job file is deleted only after success and stays
            // in Caches after a failure; the result of the deletion is ignored.
            item->setIsEnabled(success ? enable : !enable);
            if (success) (void)platform::removeItem(jobFile);
            if (completion) completion(success);
        });
}

void EnableItemManager::enableSandboxedLoginItemWithCompletion(const std::shared_ptr<LoginItemExtItem>& item,
                                                               std::function<void(bool)> completion) {
    // Both the enable and the disable entry point pass to switchSandboxedLoginItem, differing only
    // in the flag.
    switchSandboxedLoginItem(item, true, std::move(completion));
}

void EnableItemManager::disableSandboxedLoginItemWithCompletion(const std::shared_ptr<LoginItemExtItem>& item,
                                                                std::function<void(bool)> completion) {
    switchSandboxedLoginItem(item, false, std::move(completion));
}
