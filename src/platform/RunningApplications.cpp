/*
 * Lists the current user's running applications by scanning the process folder for numeric
 * entries. It reads each process's executable link and keeps those inside the root whose
 * executable sits at <X>.app/Contents/MacOS/<name>, filling each entry from the bundle's Info
 * dictionary. Each process's start time is read before and after its link, so a pid reused
 * meanwhile is dropped. Launching spawns a bundle's executable in a new session on the null device
 * and hands the child to a background reaper; terminating signals the recorded process identity.
 */
#include "platform/RunningApplications.h"
#include "platform/Text.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>

#include "platform/Bundle.h"
#include "platform/ChildProcess.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

namespace platform {

namespace {

// Matches whole path components only: "/a/b" is inside "/a" but "/ab/c" is not, a folder is not
// inside itself, and an empty folder matches nothing.
bool insideFolder(std::string_view path, std::string_view folder) {
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Physical paths the program may see: everything inside the root, and its own
// bundle (with the program bundle around a helper), which stays at its real path.
bool insideRoot(std::string_view physical) {
    // Without a virtual root, every path counts.
    if (!hasVirtualRoot()) return true;
    // The kernel names the program with the root's links resolved.
    if (logicalPathInsideRoot(physical) || insideFolder(physical, mainBundleFolder())) return true;
    // Nothing unless the main bundle is a helper inside a program bundle, and then this check
    // fails.
    auto program = enclosingProgramBundleFolder();
    return program && insideFolder(physical, *program);
}

std::optional<std::string> executableOf(const std::string& folder, pid_t pid) {
    std::string link = folder + "/" + std::to_string(pid) + "/exe";
    // readlink does not add a terminator, and a result that fills all 4096 bytes may be cut short,
    // so such a result is refused.
    std::string target(4096, '\0');
    ssize_t n = ::readlink(link.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
    target.resize(static_cast<size_t>(n));
    // An executable deleted while it runs reads "<path> (deleted)".
    constexpr std::string_view kDeleted = " (deleted)";
    struct stat st {};
    // The suffix is removed only when no file exists at the full text, so an executable really
    // named with " (deleted)" keeps its name.
    if (target.ends_with(kDeleted) && ::lstat(target.c_str(), &st) != 0) target.resize(target.size() - kDeleted.size());
    return target;
}

// <X>.app for an executable at <X>.app/Contents/MacOS/<name>.
std::optional<std::string> bundleOfExecutable(const std::string& logicalExecutable) {
    // For example, "/A/Foo.app/Contents/MacOS/foo" gives "/A/Foo.app/Contents/MacOS", then
    // "/A/Foo.app/Contents", then "/A/Foo.app".
    const std::string macos = deletingLastPathComponent(logicalExecutable);
    const std::string contents = deletingLastPathComponent(macos);
    const std::string bundle = deletingLastPathComponent(contents);
    if (lastPathComponent(macos) != "MacOS" || lastPathComponent(contents) != "Contents" ||
        !isApplication(bundle))
        return std::nullopt;
    return bundle;
}

// A missing key, a value that is not a string, or an empty string all give nothing, so callers
// fall back to the next name.
std::optional<std::string> nonEmptyString(const Bundle& bundle, std::string_view key) {
    const PlistValue* value = bundle.objectForInfoDictionaryKey(key);
    const std::string* text = value ? value->asString() : nullptr;
    if (!text || text->empty()) return std::nullopt;
    return *text;
}

std::optional<RunningApplication> applicationOfProcess(const std::string& folder, pid_t pid, uid_t user) {
    struct stat st {};
    const std::string processFolder = folder + "/" + std::to_string(pid);
    // The owner of the process's folder decides whose process it is; a stat failure, such as a
    // process that has just ended, skips the process.
    if (::stat(processFolder.c_str(), &st) != 0 || st.st_uid != user) return std::nullopt;
    // This start time also becomes the identity stored in app.process.
    auto before = processStartTime(pid);
    if (!before) return std::nullopt;
    auto executable = executableOf(folder, pid);
    if (!executable || !insideRoot(*executable)) return std::nullopt;
    // The pid must still name the process whose executable was read.
    if (processStartTime(pid) != before) return std::nullopt;
    // The kernel gives a physical path; it is made logical before the bundle match, so bundlePath
    // is logical.
    auto bundlePath = bundleOfExecutable(toLogical(*executable));
    if (!bundlePath) return std::nullopt;
    auto bundle = Bundle::bundleWithPath(*bundlePath);
    if (!bundle) return std::nullopt;

    RunningApplication app;
    app.process = {pid, *before};
    app.bundlePath = *bundlePath;
    app.bundleIdentifier = bundle->bundleIdentifier();
    app.localizedName = localizedApplicationName(*bundle);
    // For example, "AppIcon" is looked up as "AppIcon.icns", while "AppIcon.png" is looked up as
    // it is.
    if (auto icon = nonEmptyString(*bundle, "CFBundleIconFile")) {
        const std::string name = pathExtension(*icon).empty() ? *icon + ".icns" : *icon;
        app.iconFile = bundle->pathForResource(name, "");
    }
    return app;
}

}  // namespace

// value_or evaluates its argument first, so both fallbacks are computed on every call, even when a
// display name exists.
std::string localizedApplicationName(const Bundle& bundle) {
    return nonEmptyString(bundle, "CFBundleDisplayName")
        .value_or(nonEmptyString(bundle, "CFBundleName")
                      .value_or(deletingPathExtension(lastPathComponent(bundle.bundlePath()))));
}

std::optional<std::string> enclosingProgramBundleFolder() {
    const std::string& helper = mainBundleFolder();
    // For example, the helper "/X/P.app/Contents/Library/LoginItems/H.app" yields "/X/P.app"; the
    // extension is compared without regard to case.
    if (helper.empty() || !isApplication(helper)) return std::nullopt;
    const std::string loginItems = deletingLastPathComponent(helper);
    const std::string library = deletingLastPathComponent(loginItems);
    const std::string contents = deletingLastPathComponent(library);
    const std::string program = deletingLastPathComponent(contents);
    if (lastPathComponent(loginItems) != "LoginItems" || lastPathComponent(library) != "Library" ||
        lastPathComponent(contents) != "Contents" || !pathExtension(program).size() ||
        toLowerAscii(pathExtension(program)) != "app")
        return std::nullopt;
    return program;
}

// An unreadable process table gives an empty list here, which looks the same as no applications
// running.
std::vector<RunningApplication> runningApplications() { return readRunningApplications().value_or(std::vector<RunningApplication>{}); }

std::optional<std::vector<RunningApplication>> readRunningApplications() {
    const std::string folder = procFolder();
    std::vector<pid_t> pids;
    {
        // The directory is closed when this block ends, before any process is examined.
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        if (!dir) return std::nullopt;
        while (const dirent* entry = ::readdir(dir.get())) {
            std::string_view name(entry->d_name);
            pid_t pid = 0;
            // The whole name must parse as a positive number, so entries such as "self", "1a" or
            // "0" are skipped, and so is a number too large for pid_t.
            auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
            if (ec == std::errc() && end == name.data() + name.size() && pid > 0) pids.push_back(pid);
        }
    }
    // readdir gives no set order; sorting provides the pid order that callers get.
    std::sort(pids.begin(), pids.end());
    std::vector<RunningApplication> apps;
    const uid_t user = ::geteuid();
    for (pid_t pid : pids)
        if (auto app = applicationOfProcess(folder, pid, user)) apps.push_back(std::move(*app));
    return apps;
}

bool terminateApplication(const RunningApplication& application) {
    return signalProcess(application.process, SIGTERM);
}

Result<ProcessIdentity> launchApplication(std::string_view bundlePath, const std::vector<std::string>& arguments) {
    auto bundle = Bundle::bundleWithPath(bundlePath);
    auto executable = bundle ? bundle->executablePath() : std::nullopt;
    // A bundle that cannot be read and a bundle without an executable both give ENOENT.
    if (!executable)
        return Error{kPosixErrorDomain, ENOENT, "no executable in " + std::string(bundlePath), nullptr};
    const std::string physical = toPhysical(*executable);

    // The application runs in a session of its own, on none of this
    // process's descriptors: an output it kept open would keep a pipe that
    // reads ours open after this process ended.
    ChildSpawn spawn;
    // The child's first argument is the physical executable path, and the caller's arguments
    // follow it.
    spawn.arguments.push_back(physical);
    spawn.arguments.insert(spawn.arguments.end(), arguments.begin(), arguments.end());
    spawn.environment = environmentWith({});
    spawn.descriptors = {ChildDescriptor::nullDevice(STDIN_FILENO, O_RDONLY),
                         ChildDescriptor::nullDevice(STDOUT_FILENO, O_WRONLY),
                         ChildDescriptor::nullDevice(STDERR_FILENO, O_WRONLY)};
    spawn.group = ChildGroup::NewSession;
    const Result<pid_t> started = spawnChild(spawn);
    if (!started) return Error::posix(static_cast<int>(started.error().code), "cannot start " + *executable);
    const pid_t pid = *started;

    // Read before the reaper can take the process away.
    const ProcessIdentity identity{pid, processStartTime(pid).value_or(0)};
    reapInBackground(pid);
    return identity;
}

}  // namespace platform
