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

// Waits (up to a few seconds) until the condition holds; answers whether it did.
bool waitUntil(const std::function<bool()>& condition);
