/*
 * Gives the base window service its default behaviour and decides which service callers get: the
 * one a test installed, else a single desktop-session service made on first use. The base service
 * filters running applications by bundle identifier, reports no windows and cannot activate
 * anything. The mutex guards only the installed slot.
 */
#include "platform/WindowList.h"

#include "platform/DesktopWindowServer.h"

#include <mutex>

namespace platform {

std::vector<RunningApplication> WindowServer::runningApplicationsWithBundleIdentifier(
    std::string_view bundleIdentifier) {
    std::vector<RunningApplication> matching;
    for (auto& application : runningApplications())
        if (application.bundleIdentifier && *application.bundleIdentifier == bundleIdentifier)
            matching.push_back(std::move(application));
    return matching;
}

std::vector<OnScreenWindow> WindowServer::onScreenWindows() { return {}; }

bool WindowServer::activateIgnoringOtherApps(const RunningApplication&) { return false; }

namespace {
std::mutex g_mutex;
std::shared_ptr<WindowServer>& installed() {
    static std::shared_ptr<WindowServer> server;
    return server;
}
}  // namespace

std::shared_ptr<WindowServer> windowServer() {
    // Made once, on the first call, even while a test service is installed; later calls reuse it.
    static const std::shared_ptr<WindowServer> system = std::make_shared<DesktopWindowServer>();
    std::lock_guard lock(g_mutex);
    if (auto& server = installed()) return server;
    return system;
}

void setWindowServerForTesting(std::shared_ptr<WindowServer> server) {
    std::lock_guard lock(g_mutex);
    // Passing nullptr empties the slot, so the next windowServer() call falls back to the desktop
    // service.
    installed() = std::move(server);
}

}  // namespace platform
