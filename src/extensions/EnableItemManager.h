#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/PropertyList.h"
#include "removal/UnifiedLoginItemRemover.h"

class LaunchAgentExtItem;
class LoginItemExtItem;

// Switches launch agents and daemons and application login items on and
// off through launchctl, and removes the user's login items by name. The
// only place that changes an item's enabled state after a scan. Every
// command is an argument list; labels and identifiers that could be read as
// options or paths are refused before anything is written or run.
class EnableItemManager {
public:
    static EnableItemManager& sharedManager() {
        static EnableItemManager instance;
        return instance;
    }

    // launchctl load -wF on the job file, into the domain of its folder: a
    // system job file (isSystemJobFile) first as the user, then as root, the
    // answer being the root command's outcome; any other job file as the
    // user alone. Once the commands have run, the item shows whether launchd
    // holds the job in either domain, as a scan would find it: the user's
    // command alone may have loaded (or removed) it where root's was refused.
    // NO at once, with nothing run, for a job whose label launchctl may not
    // be given.
    void enableLaunchAgentItemWithCompletion(const std::shared_ptr<LaunchAgentExtItem>& item,
                                             std::function<void(bool)> completion);
    // launchctl remove with the job's label, the same way.
    void disableLaunchAgentItemWithCompletion(const std::shared_ptr<LaunchAgentExtItem>& item,
                                              std::function<void(bool)> completion);
    // launchctl load / unload on a job file written for the login item, as
    // the user. The job file is deleted after a success and kept after a
    // failure. NO at once, with nothing written or run, when no job file
    // can be written.
    void enableSandboxedLoginItemWithCompletion(const std::shared_ptr<LoginItemExtItem>& item,
                                                std::function<void(bool)> completion);
    void disableSandboxedLoginItemWithCompletion(const std::shared_ptr<LoginItemExtItem>& item,
                                                 std::function<void(bool)> completion);

    // Deletes the session login item of that name through System Events and
    // passes the outcome on; a missing or empty name succeeds (on a later
    // turn of the main queue). The login-item remover's own removal by name.
    void removeNonSandboxedLoginItemWithNameWithCompletion(
        const std::optional<std::string>& name, std::function<void(bool, std::optional<platform::Error>)> completion) {
        UnifiedLoginItemRemover::removeNonSandboxedLoginItemWithNameWithCompletion(name, std::move(completion));
    }

    // Up to macOS 10.9 launchctl takes "-wF", later "-w".
    bool is10_9andOlder() const;
    // The job of a login item: the program's "template" job with the
    // application found for the identifier as its first program argument,
    // the identifier as its label and the application's folder as working
    // folder. None for an identifier that is refused or unknown, or without
    // a template dictionary.
    std::optional<platform::PlistDict> createLoginItemSetupDictionaryForBundleID(const std::optional<std::string>& bundleID);
    // The job written atomically to ~/Library/Caches/<identifier>.plist
    // (replacing whatever stands there); its path, or none.
    std::optional<std::string> createLoginItemSetupPlistForBundleID(const std::optional<std::string>& bundleID);

    // A launchd label that may be handed to launchctl: [A-Za-z0-9._-]+, not
    // starting with "-".
    static bool isAcceptableLabel(std::string_view label);
    // A job file root may load: in /Library/LaunchAgents or
    // /Library/LaunchDaemons, a regular file that root owns and nobody else
    // may write, in folders that only root may write.
    static bool isSystemJobFile(const std::string& path);
    // Whether launchd holds a job of that label, in the user's domain or the
    // system's (the scan's rule for an agent's state).
    static bool isJobLoaded(const std::string& label);
    // A bundle identifier that may name a file: an acceptable label without "..".
    static bool isAcceptableBundleID(std::string_view bundleID);

private:
    EnableItemManager() = default;
    void switchSandboxedLoginItem(const std::shared_ptr<LoginItemExtItem>& item, bool enable,
                                  std::function<void(bool)> completion);
    void runLaunchAgentCommand(std::vector<std::string> command, const std::optional<std::string>& jobFile,
                               std::function<void(bool)> completion);
};
