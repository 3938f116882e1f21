#include "strings/WatcherOfferWCLocalizable.h"

std::string WatcherOfferWCLocalizable::recommTypeTwoTitleWithAppNameNumberOfApps(std::string_view appName,
                                                                                int64_t numberOfApps) {
    return recommTypeTwoTitle(appName, numberOfApps < 2 ? 1 : 0, numberOfApps - 1);
}
