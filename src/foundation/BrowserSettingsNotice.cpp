/*
 * Posts the notice by its shared name on the default notification centre, with no payload.
 */
#include "foundation/BrowserSettingsNotice.h"

#include <string>

#include "platform/NotificationCenter.h"

void postBrowserSettingsKeepRemovedExtensionNotification() {
    platform::NotificationCenter::defaultCenter().post(std::string(kBrowserSettingsKeepRemovedExtensionNotificationName));
}
