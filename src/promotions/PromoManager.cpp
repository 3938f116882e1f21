/*
 * Runs the program's promotional content. A single PromoManager owns three HTML downloaders
 * (pellomar, news and advertisements) and a remote-settings object, and decides when news and the
 * pellomar window appear on their own. GetInstance creates the instance once and wires it to
 * scanning, server communication and the disk-access handler; these reach it through the same
 * static slot and do nothing once the slot is reset. Automatic showing waits for home-folder
 * access: news that arrives without access is flagged and shown when access changes. It also
 * builds support mails with an optional private report attachment, and percent-encoded web-search
 * addresses.
 */
#include "promotions/PromoManager.h"

#include "catalogue/ScanServices.h"
#include "foundation/AppNotification.h"
#include "foundation/BundleProperties.h"
#include "foundation/PathsGenerator.h"
#include "foundation/PromoSettings.h"
#include "leftovers/SeparationReport.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/MailComposer.h"
#include "platform/SecureDownloader.h"
#include "platform/SecureRandom.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "promotions/AppRemoteSettings.h"
#include "promotions/HTMLDownloader.h"
#include "promotions/PromoManagerDefaults.h"
#include "promotions/ServerCommunication.h"
#include "settings/DiskAccessRestoreManager.h"
#include "strings/EmailLocalizable.h"

namespace {

// A function-local static gives one slot, made on first use. The hooks read the slot each time
// instead of capturing the object, so an instance that was reset is never called.
std::unique_ptr<PromoManager>& instanceSlot() {
    static std::unique_ptr<PromoManager> instance;
    return instance;
}

// The scan's share: the catalogue may show itself at the start of a scan.
class PromotionsScanHook final : public PromotionsScanService {
public:
    void pleaseShowWindowIfNeedAutomatically() override {
        if (auto& instance = instanceSlot()) instance->pleaseShowPellomarWindowIfNeedAutomatically();
    }
    void fillAndSendCollectedInstalledApps(const std::vector<std::shared_ptr<SeparatedBundleItem>>& bundles) override {
        ServerCommunication::shared().fillAndSendCollectedInstalledApps(bundles);
    }
};

// The keys of one downloader's stored state under its prefix.
void setKeys(HTMLDownloaderInitData& data, const std::string& prefix) {
    // Example: the prefix "PROMO_MANAGER:ads:" gives keys such as "PROMO_MANAGER:ads:version".
    data.prefs_last_update_date_key = prefix + "last_update_date";
    data.prefs_version_key = prefix + "version";
    data.prefs_html_folder_path_key = prefix + "folder_path";
    data.prefs_html_file_path_key = prefix + "file_path";
    data.prefs_window_width_key = prefix + "window_width";
    data.prefs_window_height_key = prefix + "window_height";
}

// Fields every downloader shares: the same XML tag names, an embedded version of 0, and the
// program's Application Support folder as the parent folder.
HTMLDownloaderInitData commonData(std::optional<std::string> url, std::string rootTag) {
    HTMLDownloaderInitData data;
    data.xml_url = std::move(url);
    data.xml_root_tag = std::move(rootTag);
    data.xml_version_tag = "version";
    data.xml_content_url_tag = "url";
    data.xml_window_width_tag = "width";
    data.xml_window_height_tag = "height";
    data.embedded_version = 0;
    data.parentFolderPath = PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport();
    return data;
}

}  // namespace

std::string PromoManager::getAppName() { return Consts::GetInstance().getAppName(); }

std::string PromoManager::getAppReleaseVersion() { return Consts::GetInstance().getAppReleaseVersion(); }

std::string PromoManager::getAppBuildVersion() { return Consts::GetInstance().getAppBuildVersion(); }

std::string PromoManager::getAppReleaseVersionWithBuildNumber() {
    return Consts::GetInstance().getAppReleaseVersionWithBuildNumber();
}

std::string PromoManager::emailVersionText() {
    const auto& bundle = *platform::Bundle::mainBundle();
    // Example: release "2.1" and build "345" give "v2.1 (345)"; without a release version the text
    // starts with a bare "v".
    std::string text = "v" + appReleaseVersion(bundle).value_or("");
    if (auto build = appBuildVersion(bundle)) text += " (" + *build + ")";
    return text;
}

namespace {

// A fresh folder of mode 0700 in the program's own Caches folder, for a
// report that holds the user's paths; nothing when none can be made.
std::optional<std::string> newPrivateReportFolder() {
    const auto& info = platform::Bundle::mainBundle()->infoDictionary();
    const auto identifier = platform::plistString(info, "CFBundleIdentifier");
    // An identifier holding a slash would lead the path out of the single Caches subfolder, so it
    // is refused, as is an empty one.
    if (!identifier || identifier->empty() || identifier->find('/') != std::string::npos) return std::nullopt;
    const std::string caches = PathsGenerator::GetInstance().buildUserLibraryDirectory() + "/Caches/" + *identifier;
    if (!platform::createDirectory(caches, true, 0700)) return std::nullopt;
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Up to 8 random 12-character names are tried. A name that already exists is skipped, and a
    // failed create also moves on to the next attempt.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = "report-";
        for (int i = 0; i < 12; ++i) name += kAlphabet[platform::secureRandomUniform(uint32_t(kAlphabet.size()))];
        const std::string folder = caches + "/" + name;
        if (platform::fileInfo(folder, false)) continue;
        if (platform::createDirectory(folder, false, 0700)) return folder;
    }
    return std::nullopt;
}

}  // namespace

platform::Result<void> PromoManager::createEmailOfTypeWithBodyWithReportAttachment(
    std::optional<std::string_view> type, std::optional<std::string_view> body, bool withReportAttachment,
    std::function<void(const platform::Error&)> failed) {
    platform::MailDraft draft;
    draft.subject = getAppName();
    // Example: program name "App" and type "Feedback" give the subject "App Feedback".
    if (type) draft.subject += " " + std::string(*type);
    const std::string computer =
        getAppName() + " " + emailVersionText() + "\nOS X " + TreeSeparatorReport::operatingSystemVersionString() + "\n";
    // A missing body becomes empty text placed before the signature block.
    draft.body = std::string(body.value_or("")) + "\n\n" + EmailLocalizable::signatureForComputer(computer);
    draft.recipients.emplace_back(kSupportEmailAddress);
    if (withReportAttachment) {
        if (auto folder = newPrivateReportFolder()) {
            const std::string report = *folder + "/report.txt";
            // A report that could not be written is left out rather than
            // making the mail program refuse the whole draft.
            if (platform::writeFileAtomically(report, SeparationReport::createReport(), 0600))
                draft.attachments.push_back(report);
        }
    }
    // The failure callback is handed to composeReportingFailure, and its result is returned
    // unchanged.
    return platform::MailComposer::composeReportingFailure(draft, std::move(failed));
}

PromoManager& PromoManager::GetInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        // The slot is filled before the hooks are installed, so a hook that fires during this
        // setup already finds the instance.
        slot.reset(new PromoManager());
        // From now on the removal runs' records reach the usage reports.
        ServerCommunication::shared();
        ScanServices::setPromotions(std::make_shared<PromotionsScanHook>());
        DiskAccessRestoreManager::GetInstance().setUserFolderAccessChangedHandler([] {
            if (auto& instance = instanceSlot()) instance->notifyThatAccessToHomeFolderChanged();
        });
    }
    return *slot;
}

// Never creates the instance; it is null before GetInstance and after resetForTesting.
PromoManager* PromoManager::existingInstance() { return instanceSlot().get(); }

// Destroys the instance. The hooks installed by GetInstance stay registered but find an empty slot
// until GetInstance runs again.
void PromoManager::resetForTesting() { instanceSlot().reset(); }

HTMLDownloaderInitData PromoManager::pellomarDownloaderData() {
    auto data = commonData(PromoSettings::shared().getPellomarXMLWebURL(), "pellomar");
    data.embedded_file_name = "pellomar.html";
    data.embedded_width = 733;
    data.embedded_height = 381;
    data.file_name_to_load = "pellomar.html";
    // 604800 seconds: the page is checked for updates once a week.
    data.seconds_between_update = 604800;
    data.html_folder_prefix = "Pellomar_v";
    data.htmlChangedNotificationName = std::string(kPellomarHtmlChangedNotificationName);
    data.endOfInitNotificationName = std::string(kPellomarDownloaderInitEndNotificationName);
    setKeys(data, "PROMO_MANAGER:pellomar-pro:");
    return data;
}

HTMLDownloaderInitData PromoManager::newsDownloaderData() {
    auto data = commonData(PromoSettings::shared().getNewsXMLWebURL(), "news");
    data.xml_custom_data_tag = "data";
    data.embedded_file_name = "news.html";
    data.embedded_width = 456;
    data.embedded_height = 457;
    data.file_name_to_load = "news.html";
    // 86400 seconds: news is checked once a day.
    data.seconds_between_update = 86400;
    data.html_folder_prefix = "News2_v";
    data.htmlChangedNotificationName = std::string(kNewsHtmlChangedNotificationName);
    setKeys(data, "PROMO_MANAGER:news-pro:");
    data.prefs_custom_data_key = "PROMO_MANAGER:news-pro:custom_data";
    return data;
}

HTMLDownloaderInitData PromoManager::adsDownloaderData() {
    auto data = commonData(PromoSettings::shared().getAdvertisementXMLWebURL(), "messages");
    data.xml_max_app_index_tag = "maxappindex";
    const auto& info = platform::Bundle::mainBundle()->infoDictionary();
    // Reads CFBundleVersion (empty text when it is absent) through htmlIntegerValue; a negative
    // result is raised to 0 below.
    data.currentAppIndex = int32_t(htmlIntegerValue(platform::plistString(info, "CFBundleVersion").value_or("")));
    if (data.currentAppIndex < 0) data.currentAppIndex = 0;
    data.file_name_to_load = "advertisement.htm";
    data.seconds_between_update = 604800;
    data.html_folder_prefix = "Advertisement_v";
    data.htmlChangedNotificationName = std::string(kAdvertisementHtmlChangedNotificationName);
    setKeys(data, "PROMO_MANAGER:ads:");
    return data;
}

PromoManager::PromoManager() {
    // The observer is registered before the downloaders are made, so it is already in place for
    // any notice their setup posts.
    m_newsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kNewsHtmlChangedNotificationName), [this](const platform::Notification&) { onNewsUpdated(); });
    m_pellomar = HTMLDownloader::initUsingData(pellomarDownloaderData());
    m_news = HTMLDownloader::initUsingData(newsDownloaderData());
    m_ads = HTMLDownloader::initUsingData(adsDownloaderData());
    m_remoteSettings = std::make_unique<AppRemoteSettings>(PromoSettings::shared().remoteSettingsURL());
}

PromoManager::~PromoManager() = default;

// Advertisements are shown only when the downloader has a page address.
bool PromoManager::isNeedShowAdvertisement() const { return m_ads && m_ads->getHtmlURL().has_value(); }

bool PromoManager::isHasFreshNews() const {
    const auto seen = platform::UserDefaults::standard().integerForKey(kPromoNewsLastReadedVersionKey);
    // News is fresh when no version was ever marked as read, or when the stored version is older.
    // Example: stored 3 with downloaded 4 is fresh, stored 4 is not. Without a news downloader the
    // version counts as 0.
    return !seen || *seen < (m_news ? m_news->getVersion() : 0);
}

void PromoManager::markNewsAsReaded() {
    setReadedNewsVersion(m_news ? m_news->getVersion() : 0);
    AppNotification::CreateNewsWasMarkedAsReadNotification();
}

void PromoManager::onNewsUpdated() {
    if (!m_news) return;
    const auto& custom = m_news->getCustomData();
    if (!custom) return;
    const auto value = custom->find("auto-show");
    // Only the custom-data value "all" for "auto-show" triggers showing; any other value or a
    // missing key does nothing.
    if (value != custom->end() && value->second == "all") showNewsAutomatically();
}

void PromoManager::showNewsAutomatically() {
    // Relies on the cached access value. Without access the wish is stored, and
    // notifyThatAccessToHomeFolderChanged replays it later.
    if (DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue()) {
        // With no presenter set, nothing is shown and the wish is not stored either.
        if (m_showNewsAutomatically) m_showNewsAutomatically();
    } else {
        setIsNeedAutoShowNews(true);
    }
}

void PromoManager::notifyThatAccessToHomeFolderChanged() {
    if (!isNeedAutoShowNews()) return;
    // The flag is cleared before retrying; if access is still missing, showNewsAutomatically sets
    // it again.
    setIsNeedAutoShowNews(false);
    showNewsAutomatically();
}

void PromoManager::pleaseShowPellomarWindowIfNeedAutomatically() {
    // Without home-folder access nothing is recorded, unlike the refused case below, which goes
    // through notifyAboutPellomarTryToShowAutomatically.
    if (!DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue()) return;
    const int64_t version = m_pellomar ? m_pellomar->getVersion() : 0;
    if (isNeedShowPellomarDialogAutomaticallyWithVersion(version)) {
        // The version is recorded as shown before the presenter runs, even when no presenter is
        // set.
        notifyPellomarDialogDataThatShowedAutomaticallyVersion(version);
        if (m_showPellomar) m_showPellomar();
    } else {
        notifyAboutPellomarTryToShowAutomatically();
    }
}

void PromoManager::setNewsAutoShowPresenter(std::function<void()> showWindowAutomatically) {
    m_showNewsAutomatically = std::move(showWindowAutomatically);
}

void PromoManager::setPellomarPresenter(std::function<void()> pleaseShowWindow) {
    m_showPellomar = std::move(pleaseShowWindow);
}

std::string PromoManager::googleSearchURLForRequest(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Every byte outside letters, digits, '-', '.', '_' and '~' is percent-encoded with uppercase
    // hex, one byte at a time. Example: "a b" appends "a%20b", and "é" in UTF-8 appends "%C3%A9".
    std::string url(kWebSearchPageURL);
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            url += char(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 0x0F];
        }
    }
    return url;
}

void PromoManager::openGoogleWithSearchRequest(std::string_view text) {
    // An empty request opens nothing, and a failure to open the address is ignored.
    if (text.empty()) return;
    (void)platform::Workspace::sharedWorkspace().openURL(googleSearchURLForRequest(text));
}
