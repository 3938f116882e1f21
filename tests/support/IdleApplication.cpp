/*
 * Builds test application bundles whose executable is a copy of an idle program, and offers a
 * polling wait. makeIdleApplication writes the Info.plist through the test root, then places the
 * executable with copyProgram. copyProgram spawns cp into a sibling ".new" file and renames it
 * over the target. waitUntil polls a condition every 5 ms for up to a minute.
 */
#include "support/IdleApplication.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/PropertyList.h"

namespace fs = std::filesystem;

extern char** environ;

std::string idleProgramPath() { return BRISQO_IDLE_PROGRAM; }

bool copyProgram(const std::string& from, const std::string& to, std::string* error) {
    const std::string fresh = to + ".new";
    // The copy lands beside the target first, and `--` keeps a path beginning with a dash from
    // being read as an option.
    std::vector<std::string> arguments{"/bin/cp", "-f", "--", from, fresh};
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0) {
        if (error) *error = std::string("cp did not start: ") + std::strerror(spawned);
        return false;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A death by signal and a nonzero exit both fail; the message carries the raw wait status, not
    // the exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        if (error) *error = "cp " + from + " " + fresh + " ended with status " + std::to_string(status);
        return false;
    }
    std::error_code ec;
    // A failed rename leaves the ".new" file in place.
    fs::rename(fresh, to, ec);
    if (ec && error) *error = "rename to " + to + ": " + ec.message();
    return !ec;
}

void makeIdleApplication(const TempRoot& root, std::string_view bundlePath, const IdleApplicationInfo& info) {
    platform::PlistDict plist{{"CFBundleExecutable", info.executable}};
    if (info.identifier) plist["CFBundleIdentifier"] = *info.identifier;
    if (info.name) plist["CFBundleName"] = *info.name;
    if (info.displayName) plist["CFBundleDisplayName"] = *info.displayName;
    const std::string bundle(bundlePath);
    root.write(bundle + "/Contents/Info.plist", platform::toXmlPropertyList(plist));
    const fs::path executable = root.phys(bundle + "/Contents/MacOS/" + info.executable);
    fs::create_directories(executable.parent_path());
    std::string error;
    // EXPECT records the failure but lets the test go on with a bundle that has no executable.
    EXPECT_TRUE(copyProgram(idleProgramPath(), executable.string(), &error)) << error;
}

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        // The deadline is checked only after a false answer, so a condition that holds at the
        // time-out still counts.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
