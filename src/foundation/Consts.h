#pragma once

#include <string>
#include <string_view>

// The maker's web site: every address of the maker's pages is built on it.
inline constexpr std::string_view kMakerWebSiteURL = "https://www.quorvel.com";

// The program constants that both programs use, each written here once: the
// product's short name, the help page about checking removed applications,
// and the running program's name and version as every subsystem shows them.
class Consts {
public:
    static Consts& GetInstance();
    std::string getMainAppName() const;
    std::string getCustomNotificationHelpURL() const;

    // From the main bundle; a key the bundle lacks gives an empty text.
    std::string getAppName() const;            // CFBundleName
    std::string getAppReleaseVersion() const;  // CFBundleShortVersionString
    std::string getAppBuildVersion() const;    // CFBundleVersion
    // "<release> (<build>)", or the release alone when the bundle has no
    // build number.
    std::string getAppReleaseVersionWithBuildNumber() const;

private:
    Consts() = default;
};

// An address of the maker's site on `path` ("/products/"): the site's
// address followed by the path.
std::string makerURLWithPath(std::string_view path);
