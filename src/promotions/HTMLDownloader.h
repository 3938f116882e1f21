#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Dispatch.h"
#include "platform/PropertyList.h"

// What one page downloader fetches, where it keeps it and under which keys.
struct HTMLDownloaderInitData {
    std::optional<std::string> xml_url;
    std::optional<std::string> xml_root_tag;
    std::optional<std::string> xml_version_tag;
    std::optional<std::string> xml_content_url_tag;
    std::optional<std::string> xml_window_width_tag;
    std::optional<std::string> xml_window_height_tag;
    std::optional<std::string> xml_custom_data_tag;
    // With currentAppIndex 0 or more, an index is used only when its maximum
    // application index is at least currentAppIndex.
    std::optional<std::string> xml_max_app_index_tag;
    int32_t currentAppIndex = -1;

    std::optional<std::string> embedded_file_name;  // "name.ext" among the bundle's resources
    int32_t embedded_version = 0;
    int32_t embedded_width = 0;
    int32_t embedded_height = 0;
    std::optional<std::string> embedded_custom_data;

    std::optional<std::string> file_name_to_load;
    int32_t seconds_between_update = 0;
    std::optional<std::string> parentFolderPath;
    std::optional<std::string> html_folder_prefix;

    std::optional<std::string> prefs_last_update_date_key;
    std::optional<std::string> prefs_version_key;
    std::optional<std::string> prefs_html_folder_path_key;
    std::optional<std::string> prefs_html_file_path_key;
    std::optional<std::string> prefs_window_width_key;
    std::optional<std::string> prefs_window_height_key;
    std::optional<std::string> prefs_custom_data_key;

    std::optional<std::string> htmlChangedNotificationName;
    std::optional<std::string> endOfInitNotificationName;
    std::optional<std::string> endOfUpdateNotificationName;

    bool isDataPrepareForWork() const;
};

// A window size in points.
struct HTMLWindowSize {
    double width = 0;
    double height = 0;
    bool operator==(const HTMLWindowSize&) const = default;
};

// One parsed index document.
struct HTMLDownloaderServerData {
    bool isCanBeUsed = false;
    int32_t version = 0;
    std::string url;
    HTMLWindowSize windowSize;
    int32_t currentAppIndex = -1;  // the index's maximum application index
    std::optional<std::string> customData;

    // Reads the index; anything unreadable gives an index that cannot be used.
    // The package address must be an https address on an allowed host.
    static HTMLDownloaderServerData parse(std::string_view xml, const HTMLDownloaderInitData& data,
                                          const std::vector<std::string>& allowedHosts);
};

// The custom-data text "k:v;k2:v2" as a dictionary (pieces that do not split
// into exactly two parts at ":" are left out; a later key wins).
std::map<std::string, std::string> parseHTMLCustomData(std::string_view text);

// The leading integer of a text as the index and the bundle give it: blanks,
// an optional sign and digits; 0 without digits.
int64_t htmlIntegerValue(std::string_view text);

// The stored state of one downloader, in the standard user defaults.
class HTMLDownloaderUserDefaults {
public:
    std::optional<platform::PlistValue> objectForKey(const std::optional<std::string>& key) const;
    void setObject(const std::optional<std::string>& key, platform::PlistValue value);
    void removeObjectForKey(const std::optional<std::string>& key);
    void synchronize();
};

// Keeps one piece of remote HTML up to date on disk: checks a small XML
// index at an interval, downloads and unpacks a newer zip package into a new
// versioned folder, records it, removes the folder it replaces and tells the
// window showing it. Until then it serves a page embedded in the bundle.
// Main thread only; the loads and the unpacking run on a background queue.
class HTMLDownloader : public std::enable_shared_from_this<HTMLDownloader> {
public:
    static constexpr uint64_t kMaximumIndexBytes = 64 * 1024;
    static constexpr long kIndexTimeoutSeconds = 30;
    static constexpr uint64_t kMaximumPackageBytes = 16ull * 1024 * 1024;
    static constexpr long kPackageTimeoutSeconds = 120;

    // Starts at once when the configuration is ready for work; otherwise the
    // downloader never checks and has no page.
    static std::shared_ptr<HTMLDownloader> initUsingData(HTMLDownloaderInitData data);
    ~HTMLDownloader();

    // The page to show (logical path of the file): the downloaded page when
    // it can be read, else the embedded one; nothing when neither exists.
    std::optional<std::string> getHtmlURL() const;
    int32_t getVersion() const { return m_version; }
    HTMLWindowSize getWindowSize() const { return {double(m_windowWidth), double(m_windowHeight)}; }
    const std::optional<std::map<std::string, std::string>>& getCustomData() const { return m_customData; }
    const HTMLDownloaderInitData& initData() const { return m_data; }
    int32_t secondsBetweenUpdate() const { return m_data.seconds_between_update; }
    int pendingTasks() const { return m_pending; }

    // One check: requests the index when one is due or no page exists.
    void checkUpdate();

private:
    explicit HTMLDownloader(HTMLDownloaderInitData data);
    void prepareData();
    void updateCachedInfoUsingServerData(const HTMLDownloaderServerData* serverData);
    void updateHTML();
    void parseLoadedData(const std::string& bytes);
    void updateIfNeededDownloadedHTMLByServerData(const HTMLDownloaderServerData& serverData);
    void downloadAndSaveNewHTMLWithServerData(const HTMLDownloaderServerData& serverData);
    void saveNewHTMLFolder(const std::string& folder, const HTMLDownloaderServerData& serverData);
    void notifyThatUpdateFinishedIfZeroTaskForComplete();

    int32_t currentDownloadedVersion() const;
    bool isEmbeddedInUse() const;
    // A folder this downloader made: directly in the parent folder, named
    // with its prefix, a real folder and not a link.
    bool isOwnFolder(std::string_view folder) const;
    std::optional<std::string> storedFolderPath() const;
    std::optional<std::string> embeddedHtmlPath() const;

    HTMLDownloaderInitData m_data;
    HTMLDownloaderUserDefaults m_defaults;
    int32_t m_version = 0;
    std::optional<std::string> m_filePath;
    int32_t m_windowWidth = 0;
    int32_t m_windowHeight = 0;
    std::optional<std::map<std::string, std::string>> m_customData;
    int m_pending = 0;
    platform::CancelToken m_nextCheck;
};
