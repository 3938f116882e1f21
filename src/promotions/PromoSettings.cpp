#include "promotions/PromoSettings.h"

#include "foundation/TrustedSettings.h"

PromoSettings& PromoSettings::shared() {
    static auto* instance = new PromoSettings;  // lives for the process: background queues use it until the end
    return *instance;
}

std::string PromoSettings::getAppsDataXMLWebURL() const {
    return trustedSettingString(kAppsDataXMLWebURLKey).value_or(std::string(kDefaultAppsDataXMLWebURL));
}
