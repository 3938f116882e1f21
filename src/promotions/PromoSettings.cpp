#include "promotions/PromoSettings.h"

#include "foundation/TrustedSettings.h"

PromoSettings& PromoSettings::shared() {
    static PromoSettings instance;
    return instance;
}

std::string PromoSettings::getAppsDataXMLWebURL() const {
    return trustedSettingString(kAppsDataXMLWebURLKey).value_or(std::string(kDefaultAppsDataXMLWebURL));
}
