/*
 * Reads the bundle's settings property list afresh on every call and answers a string or a
 * resource path from it. A missing bundle, file or key gives nothing.
 */
#include "foundation/TrustedSettings.h"

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

namespace {

std::optional<platform::PlistDict> trustedSettings() {
    auto bundle = platform::Bundle::mainBundle();
    if (!bundle) return std::nullopt;
    auto path = bundle->pathForResource(kTrustedSettingsResourceName, "plist");
    if (!path) return std::nullopt;
    return platform::readPropertyListDictionary(*path);
}

}  // namespace

std::optional<std::string> trustedSettingString(std::string_view key) {
    auto settings = trustedSettings();
    if (!settings) return std::nullopt;
    return platform::plistString(*settings, key);
}

std::optional<std::string> trustedSettingResourcePath(std::string_view key) {
    auto name = trustedSettingString(key);
    // An empty name counts as unnamed, the same as a missing key.
    if (!name || name->empty()) return std::nullopt;
    auto bundle = platform::Bundle::mainBundle();
    if (!bundle) return std::nullopt;
    return bundle->pathForResource(*name, "");
}
