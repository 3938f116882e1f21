#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SecureDownloader.h"

// The addresses of everything the program fetches from or opens on the
// maker's web server, all under one HTTPS host, and how those loads are made.
class PromoSettings {
public:
    // The server: scheme and host (and port), without a trailing "/".
    static constexpr std::string_view kDefaultServerURL = "https://updates.brisqo.example";
    static constexpr std::string_view kPromotionFolder = "/promo/mac-brisqo/";
    static constexpr std::string_view kDefaultAppsDataXMLWebURL = "https://updates.brisqo.example/promo/mac-brisqo/authv.xml";

    // Trusted settings (foundation/TrustedSettings.h; all optional), never the
    // user's preferences, since they decide what is downloaded and from where:
    // the server in place of the default (text); the knowledge-base
    // document's own address (text); the hosts that downloads may reach, the
    // first request and every redirect (text, names separated by blanks or
    // commas; default: the default server's host); the bundle resource that
    // holds the authorities to trust in place of the system's (file name).
    static constexpr std::string_view kServerURLKey = "Promo:ServerURL";
    static constexpr std::string_view kAppsDataXMLWebURLKey = "Promo:AppsDataXMLWebURL";
    static constexpr std::string_view kAllowedHostsKey = "Promo:AllowedHosts";
    static constexpr std::string_view kCAFileKey = "Promo:CAFile";

    static PromoSettings& shared();

    std::optional<std::string> getPellomarXMLWebURL() const;
    std::optional<std::string> getNewsXMLWebURL() const;
    std::optional<std::string> getAdvertisementXMLWebURL() const;
    // The trusted setting when it holds text, else the promotion folder's "authv.xml".
    std::string getAppsDataXMLWebURL() const;
    std::optional<std::string> remoteSettingsURL() const;
    // The two usage reports' form endpoints.
    std::optional<std::string> getRemovedAppsInfoURL() const;
    std::optional<std::string> getInstalledAppsInfoURL() const;
    // The privacy terms, with the campaign marks.
    std::optional<std::string> getSendAnonymousDataTermsURL() const;
    // The help page on the permission to control other applications.
    std::optional<std::string> getGrantAccessManualURL() const;
    // The help page on showing hidden files, with the campaign marks.
    std::optional<std::string> getShowHiddenFilesManualURL() const;

    std::vector<std::string> allowedHosts() const;
    // The loads' limits: 15 s to connect, then the given total time and size.
    platform::SecureDownloader::Options downloadOptions(uint64_t maximumBytes, long timeoutSeconds) const;

private:
    PromoSettings() = default;
    std::string serverURL() const;
    std::optional<std::string> address(std::string_view path) const;
};

// Appends the campaign marks to a maker's link; nothing when the result is
// no valid https address.
std::optional<std::string> URLWithUTMmarksFromString(std::string_view text);
// An absolute address with a scheme and a host.
bool isValidAbsoluteURL(std::string_view text);
