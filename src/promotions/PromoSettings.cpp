#include "promotions/PromoSettings.h"

#include "platform/UserDefaults.h"

PromoSettings& PromoSettings::shared() {
    static PromoSettings instance;
    return instance;
}

std::string PromoSettings::getAppsDataXMLWebURL() const {
    if (auto value = platform::UserDefaults::standard().stringForKey(kAppsDataXMLWebURLKey)) return *value;
    return std::string(kDefaultAppsDataXMLWebURL);
}
