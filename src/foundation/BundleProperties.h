#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Bundle.h"
#include "platform/PropertyList.h"

// Reading a bundle's information dictionary the way every subsystem needs it.
const platform::PlistValue* bundlePropertyWithName(const platform::Bundle& bundle, std::optional<std::string_view> key);
std::optional<std::string> bundleStringPropertyWithName(const platform::Bundle& bundle, std::string_view key);
std::optional<std::string> appName(const platform::Bundle& bundle);             // CFBundleName
std::optional<std::string> appReleaseVersion(const platform::Bundle& bundle);   // CFBundleShortVersionString
std::optional<std::string> appBuildVersion(const platform::Bundle& bundle);     // CFBundleVersion
// "2.1 (215)" when release and build differ, "2.1" when equal, nothing without release.
std::optional<std::string> appReleaseVersionWithBuildNumber(const platform::Bundle& bundle);
// "Name v2.1 (215)", the name alone without a version, nothing without a name.
std::optional<std::string> appNameWithReleaseAndBuildNumber(const platform::Bundle& bundle);
std::optional<std::string> preferencesPaneIconPath(const platform::Bundle& bundle);
// The value when it is a non-empty text.
std::optional<std::string> stringObjectForInfoDictionaryKey(const platform::Bundle& bundle, std::string_view key);
std::optional<std::string> getResourcePathFromBundleKey(const platform::Bundle& bundle, std::string_view key,
                                                        std::optional<std::string_view> defaultExtension);
// The bundle at the path when it opens and its information dictionary has entries.
std::shared_ptr<platform::Bundle> applicationBundleAtPath(std::string_view path);
