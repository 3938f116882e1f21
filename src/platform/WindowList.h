#pragma once

#include <sys/types.h>

#include <memory>
#include <string_view>
#include <vector>

#include "platform/RunningApplications.h"

// The windows on screen and the bringing forward of an application. The base
// service knows no windows; the system's service is the desktop session's
// (DesktopWindowServer.h). Tests replace the whole service.
namespace platform {

struct OnScreenWindow {
    pid_t ownerProcessIdentifier = 0;
};

class WindowServer {
public:
    virtual ~WindowServer() = default;
    virtual std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(std::string_view bundleIdentifier);
    // Every window on screen, of all applications.
    virtual std::vector<OnScreenWindow> onScreenWindows();
    // Brings the application in front of all others; whether it could.
    virtual bool activateIgnoringOtherApps(const RunningApplication& application);
};

std::shared_ptr<WindowServer> windowServer();
// Tests: the service until called with nullptr.
void setWindowServerForTesting(std::shared_ptr<WindowServer> server);

}  // namespace platform
