#include "support/IdleApplication.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/PropertyList.h"

namespace fs = std::filesystem;

std::string idleProgramPath() { return BRISQO_IDLE_PROGRAM; }

void makeIdleApplication(const TempRoot& root, std::string_view bundlePath, const IdleApplicationInfo& info) {
    platform::PlistDict plist{{"CFBundleExecutable", info.executable}};
    if (info.identifier) plist["CFBundleIdentifier"] = *info.identifier;
    if (info.name) plist["CFBundleName"] = *info.name;
    if (info.displayName) plist["CFBundleDisplayName"] = *info.displayName;
    const std::string bundle(bundlePath);
    root.write(bundle + "/Contents/Info.plist", platform::toXmlPropertyList(plist));
    const fs::path executable = root.phys(bundle + "/Contents/MacOS/" + info.executable);
    fs::create_directories(executable.parent_path());
    // Copied beside it and renamed over it: writing into a program that is
    // still running (a killed copy not yet torn down) fails with "text file busy".
    const fs::path fresh = executable.string() + ".new";
    fs::copy_file(idleProgramPath(), fresh, fs::copy_options::overwrite_existing);
    fs::rename(fresh, executable);
}

bool waitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
