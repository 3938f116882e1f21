/*
 * Finds and reaches the running instance of either program through an endpoint whose address comes
 * from the bundle identifier and one shared data folder. runningPrograms narrows the process list
 * to instances serving this root. openFileWithApplication launches the bundle only when the
 * endpoint refuses the connection.
 */
#include "foundation/MessageDelivery.h"

#include "foundation/PathsGenerator.h"
#include "foundation/WatcherSettings.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/RunningApplications.h"

namespace message_delivery {

platform::EndpointAddress endpointForProgram(std::string_view bundleId) {
    // Both programs must find the same folder, so the fallback is the main
    // program's data folder whichever program asks.
    const std::string dataFolder = platform::appendPathComponent(
        PathsGenerator::GetInstance().buildUserApplicationSupportDirectory(),
        WatcherSettings::GetInstance().getMainAppBundleID());
    // Made owner-only (0700), with intermediate folders, before the address is built on its
    // physical path.
    platform::createDirectory(dataFolder, true, 0700);
    return platform::endpointAddress(bundleId, platform::toPhysical(dataFolder));
}

std::vector<platform::RunningApplication> runningPrograms(std::string_view bundleId) {
    const auto holder = platform::instanceHolder(endpointForProgram(bundleId));
    std::vector<platform::RunningApplication> found;
    for (auto& app : platform::runningApplications()) {
        if (app.bundleIdentifier != bundleId) continue;
        // A process started from the host folder is skipped unless it is the one holding this
        // root's instance lock. With no holder, every such process is skipped.
        if (platform::isInHostFolder(platform::normalizePath(app.bundlePath)) && (!holder || *holder != app.process))
            continue;
        found.push_back(std::move(app));
    }
    return found;
}

std::optional<platform::RunningApplication> runningProgram(std::string_view bundleId) {
    auto found = runningPrograms(bundleId);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

bool deliverToRunningProgram(const std::string& file, std::string_view bundleId) {
    return platform::sendOpenRequest(endpointForProgram(bundleId), {platform::toPhysical(file)}).ok();
}

bool openFileWithApplication(const std::optional<std::string>& file, std::string_view appBundlePath,
                             std::string_view bundleId) {
    std::vector<std::string> hostPaths;
    // Without a file the request carries no paths, which only starts the program or brings it
    // forward.
    if (file) hostPaths.push_back(platform::toPhysical(*file));
    auto sent = platform::sendOpenRequest(endpointForProgram(bundleId), hostPaths);
    if (sent.ok()) return true;
    // Only a refused connection leads to a launch. Any other send error answers false at once.
    if (sent.error().code != ECONNREFUSED) return false;
    return platform::launchApplication(appBundlePath, hostPaths).ok();
}

}  // namespace message_delivery
