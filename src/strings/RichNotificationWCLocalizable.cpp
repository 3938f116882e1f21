/*
 * Reorders the subtitle's arguments and turns them into flags. For example, no other applications
 * with all elements measured passes name, 1, 0, size, 1.
 */
#include "strings/RichNotificationWCLocalizable.h"

std::string RichNotificationWCLocalizable::
    descriptionWithAppNameSizeStringNumberOfOtherAppsAreWeSureIfAllElementsAreCalculated(
        std::string_view appName, std::string_view sizeString, int64_t numberOfOtherApps,
        bool areWeSureIfAllElementsAreCalculated) {
    return descriptionOfAlert(appName, numberOfOtherApps == 0 ? 1 : 0, numberOfOtherApps, sizeString,
                              areWeSureIfAllElementsAreCalculated ? 1 : 0);
}
