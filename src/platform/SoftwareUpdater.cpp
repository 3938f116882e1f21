/*
 * Builds the fixed notices for a manual update check and for missing help, each naming the
 * program; the shared updater is one function-local instance, created on first use.
 */
#include "platform/SoftwareUpdater.h"

namespace platform {

SoftwareUpdater& SoftwareUpdater::sharedUpdater() {
    static SoftwareUpdater updater;
    return updater;
}

UpdaterNotice SoftwareUpdater::checkForUpdates(const std::string& applicationName) const {
    return {"Updates come with your system",
            applicationName + " is updated by the system's package manager. Use it to install the newest version.",
            "OK"};
}

UpdaterNotice helpUnavailableNotice(const std::string& applicationName) {
    return {"Help isn't available for " + applicationName + ".", "", "OK"};
}

}  // namespace platform
