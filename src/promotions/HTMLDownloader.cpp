/*
 * Keeps one remote HTML page current on disk. initUsingData validates the configuration, then
 * prepareData rebuilds the cached path, version, size and custom data from the user defaults and
 * runs the first check. checkUpdate fetches the XML index on a background queue and parses it back
 * on the main queue. When the index is newer, or no page is readable, the package goes into a
 * fresh folder; it is then unpacked, recorded in the defaults, reloaded into the cache, and the
 * previous folder is deleted. m_pending counts outstanding fetches; at zero, notifications are
 * posted and the next check is scheduled.
 */
#include "promotions/HTMLDownloader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>

#include "foundation/PromoSettings.h"
#include "platform/Bundle.h"
#include "platform/Clock.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/SecureDownloader.h"
#include "platform/UserDefaults.h"
#include "promotions/PagePackage.h"

namespace {

// A "refresh-rate" below this is ignored, and an interval below this schedules no automatic
// recheck.
constexpr int32_t kMinimumRefreshRate = 3600;
// A check stamps its date before requesting, and scheduling happens at completion after that
// stamp. The extra seconds make the scheduled check find next <= now instead of just missing it.
constexpr double kRescheduleSlackSeconds = 5;
constexpr uint64_t kMaximumPageFileBytes = 64ull * 1024 * 1024;

// The loads and the unpacking; kept for the whole run (never destroyed, so
// no block outlives its queue at exit).
platform::DispatchQueue& backgroundQueue() {
    // The shared_ptr is heap-allocated and never deleted, so the queue is never released during
    // static destruction.
    static auto* queue = new std::shared_ptr<platform::DispatchQueue>(
        platform::DispatchQueue::createConcurrent("com.quorvel.brisqo.promotions.download", 2));
    return **queue;
}

}  // namespace

// Saturates instead of overflowing: the test checks whether value * 10 + digit would exceed
// INT64_MAX. For example, "  -42px" gives -42, and "99999999999999999999" gives INT64_MAX
// (INT64_MIN with a leading "-").
int64_t htmlIntegerValue(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        const int digit = text[i] - '0';
        if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

namespace {

int64_t integerValue(std::string_view text) { return htmlIntegerValue(text); }

// integerValue returns 0 both for "0" and for text with no digits, so this tells the two apart; "
// +7" is true, "abc" and "-" are false.
bool hasDigits(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
}

// Used wherever a 64-bit parse result becomes a stored 32-bit version, size or index.
int32_t clamp32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// A stored number is truncated to an integer, and a stored string is read for its leading integer,
// so "640" and 640 give the same value.
std::optional<int64_t> numberValue(const std::optional<platform::PlistValue>& value) {
    if (!value) return std::nullopt;
    if (auto number = value->asNumber()) return int64_t(*number);
    if (const auto* text = value->asString()) return integerValue(*text);
    return std::nullopt;
}

// "/a/b" gives "/a", while "/a" and a path without a slash give an empty string.
std::string parentOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

void post(const std::optional<std::string>& name) {
    // An absent or empty name posts nothing, so each notification is optional in the
    // configuration.
    if (name && !name->empty()) platform::NotificationCenter::defaultCenter().post(*name);
}

}  // namespace

// ---- Configuration ----------------------------------------------------------

bool HTMLDownloaderInitData::isDataPrepareForWork() const {
    // A configured application index is meaningless without the tag that carries the index's
    // maximum.
    if (currentAppIndex >= 0 && !xml_max_app_index_tag) return false;
    // An embedded page needs a positive size because it is also the fallback size for every index.
    if (embedded_file_name && (embedded_width < 1 || embedded_height < 1)) return false;
    // The custom-data tag and key, the max-index tag, the embedded file and the notification names
    // are optional; everything listed here is required.
    for (const auto* required :
         {&prefs_last_update_date_key, &prefs_version_key, &prefs_html_folder_path_key, &prefs_html_file_path_key,
          &prefs_window_width_key, &prefs_window_height_key, &xml_url, &xml_root_tag, &xml_version_tag,
          &xml_content_url_tag, &xml_window_width_tag, &xml_window_height_tag, &file_name_to_load, &parentFolderPath,
          &html_folder_prefix})
        if (!*required) return false;
    return seconds_between_update > 0;
}

// ---- Index documents --------------------------------------------------------

std::map<std::string, std::string> parseHTMLCustomData(std::string_view text) {
    // Keys and values are not trimmed. An empty text or a trailing ";" yields an empty piece,
    // which has no colon and is skipped. For example, "refresh-rate:7200;a:b:c;x:1" gives
    // refresh-rate=7200 and x=1.
    std::map<std::string, std::string> entries;
    size_t start = 0;
    // The <= also examines the piece after the last ";", which may be empty.
    while (start <= text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view piece = text.substr(start, end - start);
        const auto colon = piece.find(':');
        if (colon != std::string_view::npos && piece.find(':', colon + 1) == std::string_view::npos)
            entries[std::string(piece.substr(0, colon))] = std::string(piece.substr(colon + 1));
        start = end + 1;
    }
    return entries;
}

HTMLDownloaderServerData HTMLDownloaderServerData::parse(std::string_view xml, const HTMLDownloaderInitData& data,
                                                         const std::vector<std::string>& allowedHosts) {
    HTMLDownloaderServerData server;
    // Set before any early return, so even an unusable index carries the embedded size.
    server.windowSize = {double(data.embedded_width), double(data.embedded_height)};
    if (!data.xml_root_tag || !data.xml_version_tag || !data.xml_content_url_tag) return server;
    pugi::xml_document document;
    if (!document.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto)) return server;
    const pugi::xml_node top = document.document_element();
    // The root tag is looked up as a child of the document element, not as the document element
    // itself.
    const pugi::xml_node root = top.child(data.xml_root_tag->c_str());
    if (!root) return server;

    auto childText = [&](const std::optional<std::string>& tag) -> std::optional<std::string> {
        if (!tag) return std::nullopt;
        const pugi::xml_node node = root.child(tag->c_str());
        if (!node) return std::nullopt;
        return std::string(node.child_value());
    };
    const auto version = childText(data.xml_version_tag);
    const auto url = childText(data.xml_content_url_tag);
    // A size falls back to the embedded value when its tag is missing, has no digits, or is below
    // 1; "0" and "-5" both fall back.
    auto size = [&](const std::optional<std::string>& tag, int32_t fallback) {
        const auto text = childText(tag);
        if (!text || !hasDigits(*text)) return double(fallback);
        const int64_t value = integerValue(*text);
        return value < 1 ? double(fallback) : double(clamp32(value));
    };
    server.windowSize = {size(data.xml_window_width_tag, data.embedded_width),
                         size(data.xml_window_height_tag, data.embedded_height)};
    server.customData = childText(data.xml_custom_data_tag);
    // Read before the version and URL checks, so it is filled even when the index is later
    // rejected.
    if (const auto maxIndex = childText(data.xml_max_app_index_tag)) server.currentAppIndex = clamp32(integerValue(*maxIndex));
    // Without a version or URL the size and custom data are still returned, but isCanBeUsed stays
    // false.
    if (!version || !url) return server;
    server.version = clamp32(integerValue(*version));
    server.url = *url;
    // Only a package over https from one of our hosts is ever fetched.
    if (!platform::SecureDownloader::isAllowedURL(server.url, allowedHosts)) return server;
    // A missing max-index tag leaves -1 and is rejected. With currentAppIndex 3, an index stating
    // 2 is rejected and one stating 3 is accepted.
    if (data.currentAppIndex >= 0 && (server.currentAppIndex < 0 || server.currentAppIndex < data.currentAppIndex))
        return server;
    server.isCanBeUsed = true;
    return server;
}

// ---- Stored state -----------------------------------------------------------

std::optional<platform::PlistValue> HTMLDownloaderUserDefaults::objectForKey(const std::optional<std::string>& key) const {
    if (!key) return std::nullopt;
    return platform::UserDefaults::standard().objectForKey(*key);
}

void HTMLDownloaderUserDefaults::setObject(const std::optional<std::string>& key, platform::PlistValue value) {
    if (!key) return;
    platform::UserDefaults::standard().setObject(*key, std::move(value));
    // Each write is flushed at once, so a crash between writes keeps all earlier ones.
    synchronize();
}

void HTMLDownloaderUserDefaults::removeObjectForKey(const std::optional<std::string>& key) {
    if (!key) return;
    platform::UserDefaults::standard().removeObject(*key);
    synchronize();
}

void HTMLDownloaderUserDefaults::synchronize() { platform::UserDefaults::standard().synchronize(); }

// ---- Downloader -------------------------------------------------------------

HTMLDownloader::HTMLDownloader(HTMLDownloaderInitData data) : m_data(std::move(data)) {}

HTMLDownloader::~HTMLDownloader() {
    // Cancels the scheduled recheck; its block holds only a weak pointer, so a check that has
    // already started does nothing.
    if (m_nextCheck) m_nextCheck->cancel();
}

std::shared_ptr<HTMLDownloader> HTMLDownloader::initUsingData(HTMLDownloaderInitData data) {
    // The constructor is private so a shared_ptr always owns the object before prepareData runs,
    // because the fetches started there need weak_from_this.
    std::shared_ptr<HTMLDownloader> downloader(new HTMLDownloader(std::move(data)));
    if (downloader->m_data.isDataPrepareForWork()) downloader->prepareData();
    return downloader;
}

void HTMLDownloader::prepareData() {
    // A null server index means no htmlChanged notification is posted during setup.
    updateCachedInfoUsingServerData(nullptr);
    checkUpdate();
}

int32_t HTMLDownloader::currentDownloadedVersion() const {
    if (auto stored = numberValue(m_defaults.objectForKey(m_data.prefs_version_key))) return clamp32(*stored);
    return m_data.embedded_version;
}

// The embedded page is in use unless the stored version is strictly higher: with embedded 5,
// stored 5 keeps the embedded page and stored 6 does not.
bool HTMLDownloader::isEmbeddedInUse() const {
    return std::max(currentDownloadedVersion(), m_data.embedded_version) == m_data.embedded_version;
}

bool HTMLDownloader::isOwnFolder(std::string_view folder) const {
    if (!m_data.parentFolderPath || !m_data.html_folder_prefix || m_data.html_folder_prefix->empty()) return false;
    std::string parent = *m_data.parentFolderPath;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    if (parentOf(folder) != parent) return false;
    const std::string_view name = folder.substr(parent.size() + 1);
    if (name.substr(0, m_data.html_folder_prefix->size()) != *m_data.html_folder_prefix) return false;
    // The prefix check alone would accept "." or ".." when the prefix is empty or "."; those names
    // are rejected outright.
    if (name == "." || name == ".." || name.find('/') != std::string_view::npos) return false;
    const auto info = platform::fileInfo(folder, false);
    return info && info->isDirectory();
}

std::optional<std::string> HTMLDownloader::storedFolderPath() const {
    // While the embedded page wins, any recorded folder is ignored.
    if (isEmbeddedInUse()) return std::nullopt;
    auto value = m_defaults.objectForKey(m_data.prefs_html_folder_path_key);
    if (!value || !value->asString()) return std::nullopt;
    return *value->asString();
}

std::optional<std::string> HTMLDownloader::embeddedHtmlPath() const {
    if (!m_data.embedded_file_name) return std::nullopt;
    const std::string& name = *m_data.embedded_file_name;
    // The last dot splits the name: "a.b.html" gives stem "a.b" and extension "html", and "page"
    // gives an empty extension.
    const auto dot = name.rfind('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    return platform::Bundle::mainBundle()->pathForResource(stem, extension);
}

void HTMLDownloader::updateCachedInfoUsingServerData(const HTMLDownloaderServerData* serverData) {
    const bool embedded = isEmbeddedInUse();
    // The cached version never drops below the embedded one.
    m_version = std::max(currentDownloadedVersion(), m_data.embedded_version);

    // A stored page counts only inside a folder this downloader made; a path
    // edited in the defaults is never loaded.
    m_filePath.reset();
    if (!embedded) {
        const auto folder = storedFolderPath();
        const auto file = m_defaults.objectForKey(m_data.prefs_html_file_path_key);
        // The recorded file path must be exactly the recorded folder plus file_name_to_load, and
        // that name must pass isSafePackageEntryName; otherwise no downloaded page is cached.
        if (folder && file && file->asString() && isOwnFolder(*folder) && m_data.file_name_to_load &&
            *file->asString() == *folder + "/" + *m_data.file_name_to_load &&
            isSafePackageEntryName(*m_data.file_name_to_load))
            m_filePath = *file->asString();
    }

    m_windowWidth = m_data.embedded_width;
    m_windowHeight = m_data.embedded_height;
    if (!embedded) {
        if (auto w = numberValue(m_defaults.objectForKey(m_data.prefs_window_width_key))) m_windowWidth = clamp32(*w);
        if (auto h = numberValue(m_defaults.objectForKey(m_data.prefs_window_height_key))) m_windowHeight = clamp32(*h);
    }

    std::optional<std::string> customText = m_data.embedded_custom_data;
    // With a custom-data key configured, the stored text replaces the embedded text even when it
    // is absent, which leaves no custom data.
    if (m_data.prefs_custom_data_key && !embedded) {
        const auto stored = m_defaults.objectForKey(m_data.prefs_custom_data_key);
        customText = stored && stored->asString() ? std::optional<std::string>(*stored->asString()) : std::nullopt;
    }
    m_customData.reset();
    if (customText) {
        m_customData = parseHTMLCustomData(*customText);
        if (auto rate = m_customData->find("refresh-rate"); rate != m_customData->end()) {
            const int64_t seconds = integerValue(rate->second);
            // Only a rate of at least one hour changes the interval, and the change stays in
            // m_data for later checks: "refresh-rate:600" is ignored, while "refresh-rate:7200"
            // sets 7200.
            if (seconds >= kMinimumRefreshRate) m_data.seconds_between_update = clamp32(seconds);
        }
    }
    if (serverData) post(m_data.htmlChangedNotificationName);
}

std::optional<std::string> HTMLDownloader::getHtmlURL() const {
    // Readability is tested by reading the file, capped at 64 MiB, on each call; an unreadable
    // download falls back to the embedded page.
    if (m_filePath && platform::readFile(*m_filePath, kMaximumPageFileBytes).ok()) return m_filePath;
    return embeddedHtmlPath();
}

void HTMLDownloader::checkUpdate() {
    // An unready configuration returns before any notification or rescheduling.
    if (!m_data.isDataPrepareForWork()) return;
    std::optional<platform::TimePoint> last;
    if (auto value = m_defaults.objectForKey(m_data.prefs_last_update_date_key); value && value->asDate())
        last = value->asDate()->time;
    // With no stored date, next is the Unix epoch, so the first check is always due; otherwise,
    // with an interval of 86400, it is last plus one day.
    const platform::TimePoint next =
        last ? *last + std::chrono::duration_cast<platform::TimePoint::duration>(
                           std::chrono::seconds(m_data.seconds_between_update))
             : platform::fromUnixSeconds(0);
    if (next <= platform::now() || !getHtmlURL()) {
        // Stored before the request, so that a failed one also waits.
        m_defaults.setObject(m_data.prefs_last_update_date_key, platform::PlistValue(platform::PlistDate{platform::now()}));
        updateHTML();
    }
    // Runs even when nothing was requested, so a check that was not due still posts end-of-update
    // and reschedules. While a fetch is outstanding it waits for that fetch instead.
    notifyThatUpdateFinishedIfZeroTaskForComplete();
}

void HTMLDownloader::updateHTML() {
    // m_pending is changed only on the main thread: it is raised here and lowered in the
    // main-queue block.
    ++m_pending;
    const std::string url = *m_data.xml_url;
    const auto options = PromoSettings::shared().downloadOptions(kMaximumIndexBytes, kIndexTimeoutSeconds);
    std::weak_ptr<HTMLDownloader> weak = weak_from_this();
    backgroundQueue().async([weak, url, options] {
        auto bytes = platform::SecureDownloader::fetch(url, options);
        platform::mainQueue().async([weak, bytes = std::move(bytes)] {
            auto self = weak.lock();
            if (!self) return;
            --self->m_pending;
            // An empty body is treated like a failed fetch.
            if (bytes.ok() && !bytes.value().empty()) self->parseLoadedData(bytes.value());
            self->notifyThatUpdateFinishedIfZeroTaskForComplete();
        });
    });
}

void HTMLDownloader::parseLoadedData(const std::string& bytes) {
    const auto server = HTMLDownloaderServerData::parse(bytes, m_data, PromoSettings::shared().allowedHosts());
    if (server.isCanBeUsed) updateIfNeededDownloadedHTMLByServerData(server);
}

void HTMLDownloader::updateIfNeededDownloadedHTMLByServerData(const HTMLDownloaderServerData& serverData) {
    if (currentDownloadedVersion() < serverData.version || !getHtmlURL()) {
        // Raised before the notify call that follows parseLoadedData in updateHTML, so
        // end-of-update waits for the package as well as the index.
        ++m_pending;
        downloadAndSaveNewHTMLWithServerData(serverData);
    }
}

void HTMLDownloader::downloadAndSaveNewHTMLWithServerData(const HTMLDownloaderServerData& serverData) {
    std::string parent = *m_data.parentFolderPath;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    // With parent "/data/", prefix "page_" and version 7, the base is "/data/page_7", and taken
    // names continue as "/data/page_7_1", "/data/page_7_2", and so on.
    const std::string base = parent + "/" + *m_data.html_folder_prefix + std::to_string(serverData.version);
    const auto options = PromoSettings::shared().downloadOptions(kMaximumPackageBytes, kPackageTimeoutSeconds);
    std::weak_ptr<HTMLDownloader> weak = weak_from_this();
    backgroundQueue().async([weak, base, serverData, options] {
        // A new folder of our own: the first free name.
        std::string folder = base;
        for (int n = 1; platform::fileInfo(folder, false).has_value(); ++n) folder = base + "_" + std::to_string(n);
        bool ok = platform::createDirectory(folder).ok();
        if (ok) {
            auto bytes = platform::SecureDownloader::fetch(serverData.url, options);
            // The archive sits inside the new folder and is removed after unpacking whether that
            // succeeded or not.
            const std::string archive = folder + "/tmp_download_v" + std::to_string(serverData.version);
            ok = bytes.ok() && platform::writeFileAtomically(archive, bytes.value()).ok();
            if (ok) ok = unpackPagePackage(archive, folder).ok();
            platform::removeItem(archive);
            // On any failure the whole new folder goes, so no partly filled folder is ever
            // recorded.
            if (!ok) platform::removeItem(folder);
        }
        platform::mainQueue().async([weak, folder, serverData, ok] {
            auto self = weak.lock();
            if (!self) return;
            if (ok) {
                // Saving comes first because updateCachedInfoUsingServerData rereads the defaults
                // just written, then posts htmlChanged.
                self->saveNewHTMLFolder(folder, serverData);
                self->updateCachedInfoUsingServerData(&serverData);
            }
            // Lowered only after the cache is updated, so end-of-update follows htmlChanged.
            --self->m_pending;
            self->notifyThatUpdateFinishedIfZeroTaskForComplete();
        });
    });
}

void HTMLDownloader::saveNewHTMLFolder(const std::string& folder, const HTMLDownloaderServerData& serverData) {
    // The folder recorded before, also one of the embedded version (which is
    // never shown), so that repeated downloads of it do not pile up.
    std::optional<std::string> previous;
    // Read before it is overwritten below, so the replaced folder can still be found.
    if (auto value = m_defaults.objectForKey(m_data.prefs_html_folder_path_key); value && value->asString())
        previous = *value->asString();
    m_defaults.setObject(m_data.prefs_html_folder_path_key, platform::PlistValue(folder));
    m_defaults.setObject(m_data.prefs_html_file_path_key, platform::PlistValue(folder + "/" + *m_data.file_name_to_load));
    m_defaults.setObject(m_data.prefs_version_key, platform::PlistValue(int64_t(serverData.version)));
    // Sizes are stored as float-rounded reals.
    m_defaults.setObject(m_data.prefs_window_width_key, platform::PlistValue(double(float(serverData.windowSize.width))));
    m_defaults.setObject(m_data.prefs_window_height_key, platform::PlistValue(double(float(serverData.windowSize.height))));
    if (m_data.prefs_custom_data_key) {
        if (serverData.customData)
            m_defaults.setObject(m_data.prefs_custom_data_key, platform::PlistValue(*serverData.customData));
        else
            m_defaults.removeObjectForKey(m_data.prefs_custom_data_key);
    }
    m_defaults.synchronize();
    // Only a folder this downloader made is ever removed.
    if (previous && *previous != folder && isOwnFolder(*previous)) platform::removeItem(*previous);
}

void HTMLDownloader::notifyThatUpdateFinishedIfZeroTaskForComplete() {
    if (m_pending != 0) return;
    post(m_data.endOfUpdateNotificationName);
    if (m_data.endOfInitNotificationName) {
        const auto name = m_data.endOfInitNotificationName;
        // Cleared before posting, so end-of-init is posted only on the first completion, even if
        // an observer triggers another one.
        m_data.endOfInitNotificationName.reset();
        post(name);
    }
    if (m_data.seconds_between_update >= kMinimumRefreshRate) {
        // At most one recheck is pending; an interval under one hour schedules none, leaving only
        // manual calls to checkUpdate.
        if (m_nextCheck) m_nextCheck->cancel();
        std::weak_ptr<HTMLDownloader> weak = weak_from_this();
        m_nextCheck = platform::mainQueue().after(double(m_data.seconds_between_update) + kRescheduleSlackSeconds,
                                                  [weak] {
                                                      if (auto self = weak.lock()) self->checkUpdate();
                                                  });
    }
}
