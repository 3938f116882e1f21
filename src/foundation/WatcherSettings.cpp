/*
 * Manages the helper program's login-item registration and its running copies; a test can swap the
 * whole operation for a closure kept under a mutex. Enabling registers the item and launches the
 * helper from the bundle's LoginItems folder only when no copy is running. Disabling unregisters
 * the item and terminates the running copies.
 */
#include "foundation/WatcherSettings.h"

#include <mutex>

#include "foundation/MessageDelivery.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/LoginItems.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"

namespace {

std::mutex g_replacementMutex;
std::function<void(bool)> g_replacement;

}  // namespace

void WatcherSettings::setEnableHelperInLoginItemsForTesting(std::function<void(bool)> replacement) {
    std::lock_guard lock(g_replacementMutex);
    g_replacement = std::move(replacement);
}

std::optional<std::string> WatcherSettings::helperBundlePath() const {
    // Built as <bundle>/Contents/Library/LoginItems.
    const std::string folder = platform::appendPathComponent(
        platform::appendPathComponent(platform::appendPathComponent(platform::Bundle::mainBundle()->bundlePath(),
                                                                    "Contents"),
                                      "Library"),
        "LoginItems");
    auto names = platform::contentsOfDirectory(folder);
    // An unreadable folder means no helper path.
    if (!names.ok()) return std::nullopt;
    for (const auto& name : *names) {
        const std::string path = platform::appendPathComponent(folder, name);
        if (!platform::isApplication(path)) continue;
        auto bundle = platform::Bundle::bundleWithPath(path);
        // The first application whose bundle identifier is the helper's wins; any later ones are
        // not looked at.
        if (bundle && bundle->bundleIdentifier() == getHelperAppBundleID()) return path;
    }
    return std::nullopt;
}

void WatcherSettings::enableHelperInLoginItems(bool enabled) {
    {
        std::function<void(bool)> replacement;
        {
            std::lock_guard lock(g_replacementMutex);
            // The closure is copied out so that it runs without the mutex held, which lets it call
            // setEnableHelperInLoginItemsForTesting itself.
            replacement = g_replacement;
        }
        if (replacement) return replacement(enabled);
    }
    const std::string_view helperID = getHelperAppBundleID();
    platform::setLoginItemEnabled(helperID, enabled);
    // Only the helper of this user and root: one running for another root
    // is that root's. Two registrations at once start at most one helper
    // that stays (a second one hands over to the first and ends).
    const auto running = message_delivery::runningPrograms(helperID);
    if (!enabled)
        for (const auto& app : running) platform::terminateApplication(app);
    if (enabled && running.empty())
        if (auto path = helperBundlePath()) platform::launchApplication(*path);
}
