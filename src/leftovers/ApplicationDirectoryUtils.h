#pragma once

#include <optional>
#include <string>
#include <string_view>

// Is a path an application, and which application or bundle encloses it.
class ApplicationDirectoryUtils {
public:
    static bool isApplicationAtPath(std::optional<std::string_view> path);
    // What isApplicationAtPath asks of the name alone; a path whose name
    // passes is an application when it is a folder (links followed) and no
    // container folder (platform::isContainerFolder).
    static bool hasApplicationName(std::string_view path);
    // The outermost proper ancestor that is an application.
    static std::optional<std::string> parentAppPathForPath(std::string_view path);
    // The outermost proper ancestor that is an application, a ".prefpane" or a ".kext".
    static std::optional<std::string> parentBundlePathForPath(std::string_view path);
};

// The bundle that contains a path (see parentBundlePathForPath).
inline std::optional<std::string> parentBundlePath(std::string_view path) {
    return ApplicationDirectoryUtils::parentBundlePathForPath(path);
}
