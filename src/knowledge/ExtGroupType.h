#pragma once

#include <cstdint>

// The kinds of extension groups. Converts to and from the plain unsigned
// number that the groups store.
enum ExtGroupType : uint64_t {
    ExtGroupTypeLaunchAgents = 0,
    ExtGroupTypeLoginItems = 1,
    ExtGroupTypeInternetPlugins = 2,
    ExtGroupTypeWidgets = 3,
    ExtGroupTypeScreenSavers = 4,
    ExtGroupTypeBrowserExtensions = 5,
    ExtGroupTypePreferencePanes = 6,
    ExtGroupTypeInstallations = 7,
    ExtGroupTypeNone = 8,
};
