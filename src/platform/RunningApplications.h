#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"
#include "platform/ProcessTable.h"

// Our stand-in for the workspace's list of running applications: the user's
// own processes whose executable lies in an application bundle inside the
// root, as <X>.app/Contents/MacOS/<name>.
namespace platform {

struct RunningApplication {
    ProcessIdentity process;
    std::string bundlePath;  // logical
    std::optional<std::string> bundleIdentifier;
    // CFBundleDisplayName, else CFBundleName, else the bundle's file name
    // without ".app".
    std::string localizedName;
    // The bundle's icon file (CFBundleIconFile in its resources, ".icns" added
    // to a name without extension) when there is one; nothing stands for the
    // workspace's icon of the bundle path.
    std::optional<std::string> iconFile;
};

class Bundle;

// The name the workspace shows for an application bundle: CFBundleDisplayName,
// else CFBundleName, else the bundle's file name without ".app".
std::string localizedApplicationName(const Bundle& bundle);

// The program bundle around the main bundle when the main bundle is a
// helper at <P>.app/Contents/Library/LoginItems/<H>.app: <P>.app (physical),
// whose processes count as running applications at their real path, as the
// main bundle's do, so that the helper sees its program. Nothing otherwise.
std::optional<std::string> enclosingProgramBundleFolder();

// The running applications now, in pid order, read anew at every call.
// Processes that cannot be read (another user's, one that ends meanwhile, a
// zombie) are passed over; the rest of the list is still given.
std::vector<RunningApplication> runningApplications();
// The same, or nothing when the process table cannot be read at all: an
// unreadable table does not mean that nothing runs.
std::optional<std::vector<RunningApplication>> readRunningApplications();

// Asks the application to quit (SIGTERM), only while that very process runs.
// Answers whether the signal was delivered.
bool terminateApplication(const RunningApplication& application);

// Starts the bundle's executable as a process of its own (new session, input
// and outputs on /dev/null, this process's environment), which this process
// reaps when it ends. `arguments` follow the executable's own path on its command line.
// An error when the bundle has no executable or it cannot be started.
Result<ProcessIdentity> launchApplication(std::string_view bundlePath, const std::vector<std::string>& arguments = {});

}  // namespace platform
