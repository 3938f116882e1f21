#pragma once

#include <string>

// The program's name and version as the other subsystems show them.
class PromoManager {
public:
    // The main bundle's CFBundleName; empty without one.
    static std::string getAppName();
    // "<short version> (<build number>)" of the main bundle.
    static std::string getAppReleaseVersionWithBuildNumber();
};
