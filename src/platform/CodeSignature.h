#pragma once

#include <optional>
#include <string_view>

#include "platform/PropertyList.h"

// What a bundle's code signature says about it. Our stand-in for the
// signature's entitlements blob is an entitlements property list kept in the
// bundle: "<name>.entitlements" in Contents/_CodeSignature or Contents/Resources
// (the top folder and its _CodeSignature folder for a flat bundle).
namespace platform {

// The entitlements of the bundle at the path; nothing when it carries none
// (or none that reads as a dictionary). The signature folder is looked at
// before the resources; in each, the file named after the executable
// ("CFBundleExecutable") comes first, then the others in name order.
std::optional<PlistDict> bundleEntitlements(std::string_view bundlePath);

// True only when the entitlements hold "com.apple.security.app-sandbox" set to
// true; a bundle without entitlements is not sandboxed.
bool isBundleSandboxed(std::string_view bundlePath);

}  // namespace platform
