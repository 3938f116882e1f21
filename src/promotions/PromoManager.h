#pragma once

#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Consts.h"
#include <string_view>

#include "platform/Error.h"
#include "platform/NotificationCenter.h"

class AppRemoteSettings;
class HTMLDownloader;
struct HTMLDownloaderInitData;

// The hub of the promotions: the three page downloaders (product catalogue,
// news, advertisement), the news' read state and automatic showing, the
// catalogue's automatic showing, and the remote switches. One instance,
// created during start-up on the main thread and kept for the run.
class PromoManager {
public:
    static constexpr std::string_view kPellomarHtmlChangedNotificationName = "pellomar-html-changed-notification";
    static constexpr std::string_view kNewsHtmlChangedNotificationName = "news-html-changed-notification";
    static constexpr std::string_view kAdvertisementHtmlChangedNotificationName =
        "app-adverisiment-html-changed-notification";
    static constexpr std::string_view kPellomarDownloaderInitEndNotificationName =
        "PellomarDownloaderInitEndNotificationName";

    // The program's name and version, as foundation's Consts gives them.
    // The main bundle's CFBundleName.
    static std::string getAppName();
    // The name as windows title it (the same text).
    static std::string getAppNameWithProSuffix() { return getAppName(); }
    // The product's short name.
    static std::string getAppShortName() { return Consts::GetInstance().getMainAppName(); }
    // CFBundleShortVersionString and CFBundleVersion of the main bundle.
    static std::string getAppReleaseVersion();
    static std::string getAppBuildVersion();
    // "<release> (<build>)", or the release alone when the bundle has no
    // build number.
    static std::string getAppReleaseVersionWithBuildNumber();

    // The maker's support address, the recipient of support drafts.
    static constexpr std::string_view kSupportEmailAddress = "support@quorvel.com";
    // This product's kind among the maker's products.
    static constexpr int64_t productType() { return 2; }

    // A new draft in the user's mail program, to the support address: the
    // subject is the program name and the type, the message the body, an
    // empty line and the signature naming the program and system versions;
    // with the flag, the scan report is written to "report.txt" in a fresh
    // private folder of the program's Caches folder (which outlives the run,
    // so the mail program can still read it) and attached. Main thread.
    // Answers whether the draft was handed over; `failed` hears every failure
    // (also one the mail program's starter reports later) on the main queue.
    static platform::Result<void> createEmailOfTypeWithBodyWithReportAttachment(
        std::optional<std::string_view> type, std::optional<std::string_view> body, bool withReportAttachment,
        std::function<void(const platform::Error&)> failed = {});
    // "v" and the release, with " (build)" when the bundle has a build number.
    static std::string emailVersionText();

    // The search page of the public web search engine; a query value is
    // appended to it, so nothing in the searched text can change the host.
    static constexpr std::string_view kWebSearchPageURL = "https://www.google.com/search?q=";
    // A web search for the text in the default browser, through the
    // workspace; nothing for an empty text. The whole text is one
    // percent-encoded query value (" " becomes "%20", "&" becomes "%26"),
    // so "#", "+" or "%" in a name stay part of the search. Needs no instance.
    static void openGoogleWithSearchRequest(std::string_view text);
    static std::string googleSearchURLForRequest(std::string_view text);

    // The instance; the first call creates it, which starts the downloaders'
    // first checks. Main thread.
    static PromoManager& GetInstance();
    // The instance when one was made; never makes one.
    static PromoManager* existingInstance();
    // Drops the instance (tests); the next GetInstance() makes a new one.
    static void resetForTesting();
    ~PromoManager();
    PromoManager(const PromoManager&) = delete;
    PromoManager& operator=(const PromoManager&) = delete;

    const std::shared_ptr<HTMLDownloader>& getPellomarDownloader() const { return m_pellomar; }
    const std::shared_ptr<HTMLDownloader>& getNewsDowloader() const { return m_news; }
    const std::shared_ptr<HTMLDownloader>& getAdsDownloader() const { return m_ads; }
    AppRemoteSettings& remoteSettings() const { return *m_remoteSettings; }

    // An advertisement page exists (there is no embedded one).
    bool isNeedShowAdvertisement() const;
    // The news version is newer than the one the user has seen.
    bool isHasFreshNews() const;
    void markNewsAsReaded();

    // A newer news page was unpacked: its custom data "auto-show" "all" shows
    // the news by itself.
    void onNewsUpdated();

    // The news shows itself once the home folder is known to be accessible;
    // before that the wish is stored and kept for the access report.
    void showNewsAutomatically();
    void notifyThatAccessToHomeFolderChanged();
    // At the start of each scan: the catalogue shows itself when due (armed
    // by an earlier attempt, 14 days since it last did, a higher version).
    void pleaseShowPellomarWindowIfNeedAutomatically();

    // Where the windows plug in (the shell and the window controllers set
    // them); nothing happens while one is unset.
    void setNewsAutoShowPresenter(std::function<void()> showWindowAutomatically);
    void setPellomarPresenter(std::function<void()> pleaseShowWindow);

    // The configurations of the three downloaders.
    static HTMLDownloaderInitData pellomarDownloaderData();
    static HTMLDownloaderInitData newsDownloaderData();
    static HTMLDownloaderInitData adsDownloaderData();

private:
    PromoManager();

    std::shared_ptr<HTMLDownloader> m_pellomar;
    std::shared_ptr<HTMLDownloader> m_news;
    std::shared_ptr<HTMLDownloader> m_ads;
    std::unique_ptr<AppRemoteSettings> m_remoteSettings;
    platform::ObserverToken m_newsObserver;
    std::function<void()> m_showNewsAutomatically;
    std::function<void()> m_showPellomar;
};
