#include "promotions/PromoManager.h"

#include "foundation/BundleProperties.h"
#include "platform/Bundle.h"

std::string PromoManager::getAppName() {
    return appName(*platform::Bundle::mainBundle()).value_or("");
}

std::string PromoManager::getAppReleaseVersionWithBuildNumber() {
    const auto& bundle = *platform::Bundle::mainBundle();
    return appReleaseVersion(bundle).value_or("") + " (" + appBuildVersion(bundle).value_or("") + ")";
}
