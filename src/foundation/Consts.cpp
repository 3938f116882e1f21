/*
 * A single shared instance answers the product's fixed short name, its help address, and the main
 * bundle's name and version texts. A key missing from the bundle reads as an empty text.
 */
#include "foundation/Consts.h"

#include "foundation/BundleProperties.h"
#include "platform/Bundle.h"

Consts& Consts::GetInstance() {
    // A function-local static is built once, on the first call, and its initialization is
    // thread-safe.
    static Consts instance;
    return instance;
}

std::string Consts::getMainAppName() const { return "Brisqo"; }

std::string Consts::getCustomNotificationHelpURL() const { return makerURLWithPath("/help/brisqo/check-removed-apps"); }

std::string Consts::getAppName() const { return appName(*platform::Bundle::mainBundle()).value_or(""); }

std::string Consts::getAppReleaseVersion() const {
    return appReleaseVersion(*platform::Bundle::mainBundle()).value_or("");
}

std::string Consts::getAppBuildVersion() const { return appBuildVersion(*platform::Bundle::mainBundle()).value_or(""); }

std::string Consts::getAppReleaseVersionWithBuildNumber() const {
    const std::string release = getAppReleaseVersion();
    const std::string build = getAppBuildVersion();
    // Without a build number, no empty "()" after the release.
    if (build.empty()) return release;
    return release + " (" + build + ")";
}

std::string makerURLWithPath(std::string_view path) { return std::string(kMakerWebSiteURL) + std::string(path); }
