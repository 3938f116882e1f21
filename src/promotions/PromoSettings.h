#pragma once

#include <string>
#include <string_view>

// The promotion settings: for now only the address of the knowledge-base
// info document, which the knowledge-base update reads on every check.
class PromoSettings {
public:
    static constexpr std::string_view kDefaultAppsDataXMLWebURL = "https://updates.brisqo.example/promo/authv.xml";
    // Trusted setting (foundation/TrustedSettings.h) that replaces the address (text).
    static constexpr std::string_view kAppsDataXMLWebURLKey = "Promo:AppsDataXMLWebURL";

    static PromoSettings& shared();

    // The trusted setting when it holds text, else the default; over HTTPS.
    // Never the user's preferences: the address decides what is downloaded.
    std::string getAppsDataXMLWebURL() const;

private:
    PromoSettings() = default;
};
