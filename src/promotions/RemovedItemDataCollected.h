#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The usage record of one removed bundle, as the anonymous removed-
// applications report lists it.
struct RemovedItemDataCollected {
    // The kinds of bundles the report tells apart.
    enum Kind : int32_t {
        kNotSandboxedApp = 0,
        kSandboxedApp = 1,
        kScreenSaver = 4,
        kPreferencePane = 5,
    };

    std::string displayName;
    std::optional<std::string> version;
    std::optional<std::string> bundleID;
    int32_t kind = kNotSandboxedApp;

    bool operator==(const RemovedItemDataCollected&) const = default;
};
