/*
 * Answers the window service's questions from the process table and the X11 session. Asked for the
 * password agent, it keeps processes running as the current user, both real and effective, whose
 * /proc exe link leads to a polkit agent program in a system program folder, is the very file
 * installed there, and passes onlyRootCanChangeProgram; other identifiers go to the base
 * WindowServer. Listing and activating windows each open a fresh xcb connection from DISPLAY, read
 * _NET_CLIENT_LIST on the root window and _NET_WM_PID on each client, and the connection closes
 * when the Display is destroyed.
 */
#include "platform/DesktopWindowServer.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProcessTable.h"
#include "platform/Root.h"

namespace platform {

namespace {

// The authentication agents of GNOME (outside its shell), KDE, MATE, LXDE,
// LXQt, Xfce and Cinnamon, and the generic agents.
constexpr std::array<std::string_view, 10> kPolkitAgents = {
    "polkit-gnome-authentication-agent-1", "polkit-kde-authentication-agent-1", "polkit-mate-authentication-agent-1",
    "mate-polkit", "lxpolkit", "lxqt-policykit-agent", "xfce-polkit", "polkit-efl-authentication-agent-1",
    "cinnamon-polkit", "polkit-agent-helper"};

// Function-local statics exist on first use, whatever order the program's static objects start in.
std::mutex& foldersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& testFolders() {
    static std::vector<std::string> folders;
    return folders;
}

std::vector<std::string> systemProgramFolders() {
    std::lock_guard lock(foldersMutex());
    // Test folders replace the defaults entirely, and a copy is returned so that callers never
    // hold the vector outside the lock.
    if (!testFolders().empty()) return testFolders();
    return {"/usr/bin", "/usr/lib", "/usr/lib64", "/usr/libexec"};
}

}  // namespace

std::optional<std::string> DesktopWindowServer::systemPolkitAgentProgram(pid_t pid) {
    const std::string link = procFolder() + "/" + std::to_string(pid) + "/exe";
    char target[PATH_MAX];
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target);
    // readlink does not add a terminator and stops at the buffer size, so a length that fills the
    // buffer may be cut short and is refused, as are errors and empty results.
    if (length <= 0 || size_t(length) >= sizeof target) return std::nullopt;
    const std::string path(target, size_t(length));
    // The path must be absolute and equal to its own normalized form before its name is compared;
    // path[0] is readable because the length was checked above.
    if (path[0] != '/' || normalizePath(path) != path || !isPolkitAgentProgramName(lastPathComponent(path))) return std::nullopt;
    const auto folders = systemProgramFolders();
    // The trailing slash keeps one folder from matching a longer name: "/usr/lib64/x" starts with
    // "/usr/lib64/" but not with "/usr/lib/".
    if (std::none_of(folders.begin(), folders.end(),
                     [&](const std::string& folder) { return path.rfind(folder + "/", 0) == 0; }))
        return std::nullopt;
    // The file named there is the one the process runs (not a file since
    // put in place of it), and only root can have put it there.
    struct stat running {}, installed {};
    // stat follows the /proc link to the file the process runs, while lstat does not follow a
    // symbolic link at the path, so a link placed there has its own inode and fails the
    // comparison.
    if (::stat(link.c_str(), &running) != 0 || ::lstat(path.c_str(), &installed) != 0) return std::nullopt;
    if (running.st_dev != installed.st_dev || running.st_ino != installed.st_ino) return std::nullopt;
    if (!onlyRootCanChangeProgram(path)) return std::nullopt;
    return path;
}

void DesktopWindowServer::setSystemProgramFoldersForTesting(std::vector<std::string> folders) {
    std::lock_guard lock(foldersMutex());
    testFolders() = std::move(folders);
}

namespace {

// Owns one xcb connection and the root window of the screen it was opened on; the destructor
// disconnects even a connection that reported an error.
struct Display {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;
    ~Display() {
        if (connection) xcb_disconnect(connection);
    }
};

std::unique_ptr<Display> openDisplay() {
    const char* name = std::getenv("DISPLAY");
    // An unset or empty DISPLAY means no X11 session, so there are no windows.
    if (!name || !*name) return nullptr;
    auto display = std::make_unique<Display>();
    int screen = 0;
    display->connection = xcb_connect(name, &screen);
    if (!display->connection || xcb_connection_has_error(display->connection)) return nullptr;
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(display->connection));
    // The screen number that xcb_connect reported picks the root window: screen 1 takes one step
    // along the list, and a number past its end gives no display.
    for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) return nullptr;
    display->root = it.data->root;
    return display;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // only_if_exists is 1, so a name the server does not know gives XCB_ATOM_NONE instead of
    // creating a new atom.
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::string_view(name).size()), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
    std::free(reply);
    return value;
}

// The 32-bit values of a window's property (a list of windows, a pid).
std::vector<uint32_t> cardinals(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    std::vector<uint32_t> values;
    if (property == XCB_ATOM_NONE) return values;
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply));
        // The value length is in bytes: three windows give 12 bytes and three values. Properties
        // in any format other than 32 leave the result empty.
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

struct ManagedWindow {
    xcb_window_t window;
    pid_t pid;
};

std::vector<ManagedWindow> managedWindows(const Display& display) {
    std::vector<ManagedWindow> windows;
    const xcb_atom_t clientList = atom(display.connection, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = atom(display.connection, "_NET_WM_PID");
    for (uint32_t window : cardinals(display.connection, display.root, clientList, XCB_ATOM_WINDOW)) {
        const auto pid = cardinals(display.connection, window, wmPid, XCB_ATOM_CARDINAL);
        // A window that does not publish _NET_WM_PID is left out; only the first value is used as
        // the pid.
        if (!pid.empty()) windows.push_back({window, pid_t(pid.front())});
    }
    return windows;
}

}  // namespace

bool DesktopWindowServer::isPolkitAgentProgramName(std::string_view name) {
    // Only an exact match of the whole name counts, so a longer name that merely contains an
    // agent's name does not.
    for (std::string_view agent : kPolkitAgents)
        if (name == agent) return true;
    return false;
}

std::vector<RunningApplication> DesktopWindowServer::runningApplicationsWithBundleIdentifier(
    std::string_view bundleIdentifier) {
    if (bundleIdentifier != kPasswordAgentBundleIdentifier)
        return WindowServer::runningApplicationsWithBundleIdentifier(bundleIdentifier);
    std::vector<RunningApplication> agents;
    const auto table = processTable();
    if (!table) return agents;
    const uid_t user = ::getuid();
    for (const auto& process : *table) {
        // The user's own agent: one running as anyone else is not his prompt.
        const auto users = processUsers(process);
        // A process whose users cannot be read is skipped along with those running as someone
        // else.
        if (!users || users->real != user || users->effective != user) continue;
        const auto program = systemPolkitAgentProgram(process.pid);
        if (!program) continue;
        RunningApplication agent;
        agent.process = process;
        agent.bundleIdentifier = std::string(bundleIdentifier);
        // The agent's name is the file name of its program.
        agent.localizedName = lastPathComponent(*program);
        agents.push_back(std::move(agent));
    }
    return agents;
}

std::vector<OnScreenWindow> DesktopWindowServer::onScreenWindows() {
    std::vector<OnScreenWindow> shown;
    auto display = openDisplay();
    if (!display) return shown;
    // Each managed window yields one entry, so a process with two windows appears twice; without a
    // display the list is empty.
    for (const auto& window : managedWindows(*display)) shown.push_back({window.pid});
    return shown;
}

bool DesktopWindowServer::activateIgnoringOtherApps(const RunningApplication& application) {
    auto display = openDisplay();
    // Without a display, or once the process has ended, nothing is raised.
    if (!display || !isProcessRunning(application.process)) return false;
    const xcb_atom_t active = atom(display->connection, "_NET_ACTIVE_WINDOW");
    if (active == XCB_ATOM_NONE) return false;
    bool raised = false;
    for (const auto& window : managedWindows(*display)) {
        if (window.pid != application.process.pid) continue;
        // Asked as a pager would (source 2), which window managers honour.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window.window;
        event.type = active;
        event.data.data32[0] = 2;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the root window with the substructure masks so that the window manager receives
        // the request rather than the client window.
        xcb_send_event(display->connection, 0, display->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        // The window is also restacked above its siblings directly, besides the request to the
        // window manager.
        xcb_configure_window(display->connection, window.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // Every window owned by the pid gets the request; the result is true when at least one
        // did.
        raised = true;
    }
    // xcb buffers requests, so they are flushed before the connection closes when display goes out
    // of scope.
    xcb_flush(display->connection);
    return raised;
}

}  // namespace platform
