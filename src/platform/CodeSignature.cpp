/*
 * Finds the entitlements property list kept inside a bundle and reads its sandbox flag.
 * bundleEntitlements opens the bundle, picks its top folder (Contents, or the bundle folder itself
 * when there is no Contents directory), then asks entitlementsInFolder to try the _CodeSignature
 * folder and then the resource path; the first file that reads as a dictionary wins.
 * isBundleSandboxed reads one boolean key from that result.
 */
#include "platform/CodeSignature.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

namespace platform {

namespace {

constexpr std::string_view kEntitlementsExtension = "entitlements";
constexpr std::string_view kAppSandboxKey = "com.apple.security.app-sandbox";

std::optional<PlistDict> entitlementsInFolder(const std::string& folder, const std::optional<std::string>& executable) {
    auto names = contentsOfDirectory(folder);
    if (!names) return std::nullopt;
    std::vector<std::string> candidates;
    for (const auto& name : *names)
        if (pathExtension(name) == kEntitlementsExtension) candidates.push_back(name);
    if (executable) {
        const std::string preferred = *executable + "." + std::string(kEntitlementsExtension);
        // A stable partition moves only the executable's file to the front and keeps the others in
        // the order the listing gave: executable "App" turns {"a.entitlements",
        // "App.entitlements"} into {"App.entitlements", "a.entitlements"}.
        std::stable_partition(candidates.begin(), candidates.end(),
                              [&](const std::string& name) { return name == preferred; });
    }
    for (const auto& name : candidates) {
        const std::string path = appendPathComponent(folder, name);
        if (isDirectory(path)) continue;
        // A file that does not read as a dictionary falls through to the next candidate rather
        // than ending the search.
        if (auto dict = readPropertyListDictionary(path)) return dict;
    }
    return std::nullopt;
}

}  // namespace

std::optional<PlistDict> bundleEntitlements(std::string_view bundlePath) {
    auto bundle = Bundle::bundleWithPath(bundlePath);
    if (!bundle) return std::nullopt;
    const std::string contents = appendPathComponent(bundle->bundlePath(), "Contents");
    // A bundle with no Contents directory is treated as flat, and its own folder takes the place
    // of Contents.
    const bool flat = !isDirectory(contents);
    const std::string top = flat ? bundle->bundlePath() : contents;
    const auto executable = plistString(bundle->infoDictionary(), "CFBundleExecutable");
    for (const std::string& folder : {appendPathComponent(top, "_CodeSignature"), bundle->resourcePath()}) {
        if (auto dict = entitlementsInFolder(folder, executable)) return dict;
    }
    return std::nullopt;
}

bool isBundleSandboxed(std::string_view bundlePath) {
    auto entitlements = bundleEntitlements(bundlePath);
    if (!entitlements) return false;
    auto sandbox = plistBool(*entitlements, kAppSandboxKey);
    // A missing key, or one that does not read as a boolean, counts as not sandboxed.
    return sandbox && *sandbox;
}

}  // namespace platform
