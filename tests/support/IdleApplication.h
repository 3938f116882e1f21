#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "support/TempRoot.h"

// An application bundle in the test root whose executable is a copy of a
// program that idles until it is signalled: <bundlePath>/Contents/Info.plist
// with the given entries (an absent one is left out) and
// Contents/MacOS/<executable>.
struct IdleApplicationInfo {
    std::optional<std::string> identifier;
    std::optional<std::string> name;         // CFBundleName
    std::optional<std::string> displayName;  // CFBundleDisplayName
    std::string executable = "Idle";
};
void makeIdleApplication(const TempRoot& root, std::string_view bundlePath, const IdleApplicationInfo& info);

// The physical path of the idle program itself.
std::string idleProgramPath();

// Copies a program to `to` (physical paths) so that it can be started at
// once. The copy is written by a child process of its own: a descriptor
// open for writing in this process would be inherited by any child another
// thread starts meanwhile, and while any process holds one, starting the
// copy fails with "text file busy". Written beside the target and renamed
// over it, so a killed copy still being torn down is not written into.
// Answers false (with the reason in `error`) when the copy failed.
bool copyProgram(const std::string& from, const std::string& to, std::string* error = nullptr);

// Waits until the condition holds; answers whether it did. The bound (a
// minute) only turns a hang into a failure.
bool waitUntil(const std::function<bool()>& condition);
