#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowList.h"

// The window service of an X11 desktop session. The system's password
// prompt is the session's polkit authentication agent: asked for the
// password agent ("com.apple.SecurityAgent"), the service answers the agent
// processes of the session, lists the managed windows with the process that
// owns each (_NET_WM_PID), and brings a process's window forward through the
// window manager (_NET_ACTIVE_WINDOW). Without an X11 display there are no
// windows and nothing comes forward.
//
// Any program can take an agent's name, so a process counts as the agent by
// the file it really runs (/proc/<pid>/exe): an agent's program installed by
// the system, in one of its program folders, owned by root and writable by
// nobody else, in folders nobody else can change; and only a process that
// runs as the user (real and effective user) is his agent.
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

    // The polkit agent's program installed by the system that the process
    // runs, as said above; nothing for any other process.
    static std::optional<std::string> systemPolkitAgentProgram(pid_t pid);

    // Tests: the system's program folders (empty: /usr/bin, /usr/lib,
    // /usr/lib64, /usr/libexec).
    static void setSystemProgramFoldersForTesting(std::vector<std::string> folders);
};

}  // namespace platform
