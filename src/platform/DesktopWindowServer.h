#pragma once

#include <string_view>

#include "platform/WindowList.h"

// The window service of an X11 desktop session. The system's password
// prompt is the session's polkit authentication agent: asked for the
// password agent ("com.apple.SecurityAgent"), the service answers the agent
// processes of the session (known by their program names), lists the
// managed windows with the process that owns each (_NET_WM_PID), and brings
// a process's window forward through the window manager (_NET_ACTIVE_WINDOW).
// Without an X11 display there are no windows and nothing comes forward.
namespace platform {

class DesktopWindowServer : public WindowServer {
public:
    static constexpr std::string_view kPasswordAgentBundleIdentifier = "com.apple.SecurityAgent";

    std::vector<RunningApplication> runningApplicationsWithBundleIdentifier(std::string_view bundleIdentifier) override;
    std::vector<OnScreenWindow> onScreenWindows() override;
    bool activateIgnoringOtherApps(const RunningApplication& application) override;

    // Whether a program name (the last component of its path) is one of the
    // polkit authentication agents of the common desktops.
    static bool isPolkitAgentProgramName(std::string_view name);
};

}  // namespace platform
