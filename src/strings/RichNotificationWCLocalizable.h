#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "strings/RichNotificationWCLocalizableEntries.h"

// Texts of the helper's notification window about an application in the Trash.
class RichNotificationWCLocalizable : public RichNotificationWCLocalizableEntries {
public:
    // The subtitle. It passes, in this order, the application's name, 1 when
    // there are no other applications (else 0), their number, the size text
    // and 1 when every element was measured (else 0); the English text places
    // only the name.
    static std::string descriptionWithAppNameSizeStringNumberOfOtherAppsAreWeSureIfAllElementsAreCalculated(
        std::string_view appName, std::string_view sizeString, int64_t numberOfOtherApps,
        bool areWeSureIfAllElementsAreCalculated);
};
