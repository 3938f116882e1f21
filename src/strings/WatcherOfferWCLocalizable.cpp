/*
 * Uses the one-application title below two; otherwise it passes 0 and the number of other
 * applications, so 5 applications give 4.
 */
#include "strings/WatcherOfferWCLocalizable.h"

std::string WatcherOfferWCLocalizable::recommTypeTwoTitleWithAppNameNumberOfApps(std::string_view appName,
                                                                                int64_t numberOfApps) {
    if (numberOfApps < 2) return recommTypeTwoTitleForOneApp(appName);
    return recommTypeTwoTitle(appName, 0, numberOfApps - 1);
}
