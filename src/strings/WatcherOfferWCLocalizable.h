#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "strings/WatcherOfferWCLocalizableEntries.h"

// Texts of the recommendation popup about applications moved to the Trash.
class WatcherOfferWCLocalizable : public WatcherOfferWCLocalizableEntries {
public:
    // The type-1 title. It passes the name, 1 when there is only one
    // application (else 0) and the number of the others, so that a
    // translation can place them; the English text writes "N" literally.
    static std::string recommTypeTwoTitleWithAppNameNumberOfApps(std::string_view appName, int64_t numberOfApps);
};
