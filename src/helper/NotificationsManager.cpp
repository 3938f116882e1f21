/*
 * Sends the user's chosen removal paths to the main program as a saved message opened with the
 * program's bundle. The bundle is chosen from the running applications, the registry, or the
 * bundle enclosing the helper.
 */
#include "helper/NotificationsManager.h"

#include <mutex>

#include "foundation/MessageDelivery.h"
#include "foundation/WatcherSettings.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "platform/Bundle.h"
#include "platform/LaunchServices.h"
#include "platform/RunningApplications.h"
#include "tracking/WatcherMessage.h"

namespace {
std::mutex g_openerMutex;
// The test opener is guarded by g_openerMutex and copied out before use, so the lock is not held
// while it runs.
NotificationsManager::Opener g_opener;
}  // namespace

NotificationsManager& NotificationsManager::GetInstance() {
    static NotificationsManager instance;
    return instance;
}

void NotificationsManager::setOpenerForTesting(Opener opener) {
    std::lock_guard lock(g_openerMutex);
    g_opener = std::move(opener);
}

std::optional<std::string> NotificationsManager::programBundlePath() {
    const std::string_view mainId = WatcherSettings::GetInstance().getMainAppBundleID();
    // Priority, lowest to highest: the first registry entry, the first running instance, then the
    // enclosing bundle when its identifier matches. The result is nullopt when none applies.
    std::optional<std::string> chosen;
    for (const auto& app : platform::runningApplications())
        if (app.bundleIdentifier == mainId) {
            chosen = app.bundlePath;
            break;
        }
    if (!chosen) {
        auto known = platform::applicationURLsForBundleIdentifier(mainId);
        if (!known.empty()) chosen = known.front();
    }
    if (auto outer = ApplicationDirectoryUtils::parentAppPathForPath(platform::Bundle::mainBundle()->bundlePath())) {
        auto bundle = platform::Bundle::bundleWithPath(*outer);
        if (bundle && bundle->bundleIdentifier() == mainId) chosen = *outer;
    }
    return chosen;
}

void NotificationsManager::removeFilePaths(const std::vector<std::shared_ptr<PathForRemove>>& paths) {
    // Empty lists send nothing, and so does a program that cannot be found.
    if (paths.empty()) return;
    auto program = programBundlePath();
    if (!program) return;
    WatcherMessage message;
    message.setPathsForRemove(paths);
    auto file = message.saveForTransmit();  // nothing: the program at least starts
    Opener opener;
    {
        std::lock_guard lock(g_openerMutex);
        opener = g_opener;
    }
    // The test opener replaces delivery entirely and receives the same optional file.
    if (opener) return opener(file, *program);
    message_delivery::openFileWithApplication(file, *program, WatcherSettings::GetInstance().getMainAppBundleID());
}
