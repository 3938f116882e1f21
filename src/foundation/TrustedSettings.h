#pragma once

#include <optional>
#include <string>
#include <string_view>

// Settings that decide whom the program trusts: the key that signs the
// knowledge base (whose scripts run with administrator rights), the address
// its updates come from and the certificate authorities that vouch for that
// server. Any program running as the user can write the user's preferences,
// so these are never read from there: only from the property list
// "TrustedSettings.plist" among the program bundle's own resources, which
// belong to the administrator once the program is installed. A key missing
// there leaves the caller's built-in value.
inline constexpr std::string_view kTrustedSettingsResourceName = "TrustedSettings";

// The text of the key, when the resource holds one.
std::optional<std::string> trustedSettingString(std::string_view key);
// The logical path of the bundle resource that the key names (a file name
// inside the resources folder); nothing when unnamed, missing or outside it.
std::optional<std::string> trustedSettingResourcePath(std::string_view key);
