/*
 * Builds the addresses the program fetches from or opens on its server, and the options for those
 * downloads. Every address starts from serverURL, which is the trusted setting or the default with
 * trailing slashes stripped. address() appends a path and returns nothing unless libcurl parses
 * the result as an absolute URL with a non-empty host. The campaign-marked pages go instead
 * through URLWithUTMmarksFromString, which accepts only an https result. The settings behind the
 * server, the hosts and the CA file are read again on each call, so a changed setting applies from
 * the next call on.
 */
#include "foundation/PromoSettings.h"

#include <curl/curl.h>

#include <memory>

#include "foundation/TrustedSettings.h"

namespace {

constexpr std::string_view kUTMMarks = "?utm_source=Brisqo%20Pro&utm_medium=from%20app";

}  // namespace

// Parsed with libcurl's URL API; the unique_ptr frees the handle on every return path.
bool isValidAbsoluteURL(std::string_view text) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle) return false;
    // curl_url_set needs a NUL-terminated string, which a string_view need not be, so the text is
    // copied first.
    const std::string copy(text);
    // Spaces and other characters an address may not hold make it invalid.
    if (curl_url_set(handle.get(), CURLUPART_URL, copy.c_str(), 0) != CURLUE_OK) return false;
    // curl_url_get allocates the host text; curl_free accepts null, so it is freed
    // unconditionally, covering the failure case too.
    char* host = nullptr;
    const bool ok = curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
    curl_free(host);
    return ok;
}

// The https check runs on the text with the marks already appended, so it is the final address
// that must be https; an empty text leaves only the marks and fails.
std::optional<std::string> URLWithUTMmarksFromString(std::string_view text) {
    std::string result(text);
    result += kUTMMarks;
    // The maker's links are all https; anything else is no maker's address.
    if (!platform::SecureDownloader::isHTTPSURL(result)) return std::nullopt;
    return result;
}

PromoSettings& PromoSettings::shared() {
    static auto* instance = new PromoSettings;  // lives for the process: background queues use it until the end
    return *instance;
}

std::string PromoSettings::serverURL() const {
    auto value = trustedSettingString(kServerURLKey);
    std::string server = value ? *value : std::string(kDefaultServerURL);
    while (!server.empty() && server.back() == '/') server.pop_back();
    return server;
}

std::optional<std::string> PromoSettings::address(std::string_view path) const {
    std::string url = serverURL() + std::string(path);
    if (!isValidAbsoluteURL(url)) return std::nullopt;
    return url;
}

std::optional<std::string> PromoSettings::getPellomarXMLWebURL() const {
    return address(std::string(kPromotionFolder) + "toolsPro.xml");
}

std::optional<std::string> PromoSettings::getNewsXMLWebURL() const {
    return address(std::string(kPromotionFolder) + "news2Pro.xml");
}

std::optional<std::string> PromoSettings::getAdvertisementXMLWebURL() const {
    return address(std::string(kPromotionFolder) + "messages.xml");
}

// The trusted setting is returned as it stands, without the absolute-URL check; only the built
// address is checked, and an invalid one comes back as an empty string rather than nothing.
std::string PromoSettings::getAppsDataXMLWebURL() const {
    if (auto value = trustedSettingString(kAppsDataXMLWebURLKey)) return *value;
    return address(std::string(kPromotionFolder) + "authv.xml").value_or("");
}

std::optional<std::string> PromoSettings::remoteSettingsURL() const {
    return address(std::string(kPromotionFolder) + "settings.dat");
}

std::optional<std::string> PromoSettings::getRemovedAppsInfoURL() const {
    return address("/actions/Trovik/SaveRemovedAppsInfo.php");
}

std::optional<std::string> PromoSettings::getInstalledAppsInfoURL() const {
    return address("/actions/Trovik/SaveInstalledAppsInfo.php");
}

// Built on serverURL directly rather than through address(), so the https check is its only test.
std::optional<std::string> PromoSettings::getSendAnonymousDataTermsURL() const {
    return URLWithUTMmarksFromString(serverURL() + "/mac-brisqo/privacy_policy");
}

std::optional<std::string> PromoSettings::getGrantAccessManualURL() const {
    return address("/mac-brisqo/permission");
}

std::optional<std::string> PromoSettings::getShowHiddenFilesManualURL() const {
    return URLWithUTMmarksFromString(serverURL() + "/how-to/show-hidden-files-on-mac");
}

// Names are split at blanks, commas, tabs and line breaks, and empty pieces are dropped. The
// appended " " flushes the last name: "a.com, b.com" gives "a.com" and "b.com", while ", ," gives
// no name at all.
std::vector<std::string> PromoSettings::allowedHosts() const {
    std::vector<std::string> hosts;
    if (auto list = trustedSettingString(kAllowedHostsKey)) {
        std::string name;
        for (char c : *list + " ") {
            if (c == ' ' || c == ',' || c == '\t' || c == '\n') {
                if (!name.empty()) hosts.push_back(std::move(name));
                name.clear();
            } else {
                name += c;
            }
        }
        // An empty list allows nothing rather than everything.
        if (hosts.empty()) hosts.push_back("");
        return hosts;
    }
    // Without the setting, only the default server's host is listed, whatever server the server
    // setting names; the list stays empty when httpsHost finds no host.
    if (auto host = platform::SecureDownloader::httpsHost(kDefaultServerURL)) hosts.push_back(*host);
    return hosts;
}

// The connect timeout is fixed at 15 seconds. The host list and the CA file are looked up afresh
// each time the options are built.
platform::SecureDownloader::Options PromoSettings::downloadOptions(uint64_t maximumBytes, long timeoutSeconds) const {
    platform::SecureDownloader::Options options;
    options.maximumBytes = maximumBytes;
    options.connectTimeoutSeconds = 15;
    options.timeoutSeconds = timeoutSeconds;
    options.allowedHosts = allowedHosts();
    options.caFile = trustedSettingResourcePath(kCAFileKey);
    return options;
}
