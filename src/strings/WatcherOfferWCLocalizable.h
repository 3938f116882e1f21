#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "strings/WatcherOfferWCLocalizableEntries.h"

// Texts of the recommendation popup about applications moved to the Trash.
class WatcherOfferWCLocalizable : public WatcherOfferWCLocalizableEntries {
public:
    // The type-1 title: the name alone for one application, else the name and
    // the number of the others (in the locale's number format).
    static std::string recommTypeTwoTitleWithAppNameNumberOfApps(std::string_view appName, int64_t numberOfApps);
};
