#include "promotions/QVGoogleAnalytics.h"

#include "platform/SecureRandom.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"

QVGoogleAnalytics& QVGoogleAnalytics::shared() {
    static auto* instance = new QVGoogleAnalytics;  // lives for the process: the reports' queue uses it
    return *instance;
}

std::string QVGoogleAnalytics::clientID() {
    auto& defaults = platform::UserDefaults::standard();
    // Read each time rather than once: turning usage data off erases the
    // stored identifier, and the next consent must not bring the old one back.
    if (auto stored = defaults.stringForKey(UserDefaultsSettings::kAnonymousClientIDKey); stored && !stored->empty())
        return *stored;
    std::string identifier = platform::secureRandomUUIDString();
    defaults.setObject(UserDefaultsSettings::kAnonymousClientIDKey, identifier);
    defaults.synchronize();
    return identifier;
}
