/*
 * Helpers for the promotion tests. PromoFixture::SetUp gives each test a manual clock, a test
 * bundle with embedded pages, and trusted settings that point at the local HTTPS server and its
 * certificate authority; TearDown undoes all of it in order. makeZip and indexXML produce the
 * package and index bytes that publish serves. newsLikeData and adsLikeData describe downloaders
 * resembling the news and advertisements, and settle waits until a downloader has no pending
 * tasks.
 */
#include "promotions/PromoTestSupport.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "catalogue/ScanServices.h"
#include "foundation/PathsGenerator.h"
#include "foundation/PromoSettings.h"
#include "foundation/TrustedSettings.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "promotions/PromoManager.h"
#include "settings/DiskAccessRestoreManager.h"

std::string makeZip(const std::vector<ZipEntry>& entries) {
    // Builds the archive in a process-specific file, reads it back, then deletes it, so only the
    // bytes remain.
    const auto path = std::filesystem::temp_directory_path() / ("brisqo-zip-" + std::to_string(::getpid()) + ".zip");
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& entry : entries) {
        zip_fileinfo info{};
        // Standard Unix file-type and permission bits for a symbolic link, a directory (name
        // ending in "/") or a regular file. They sit in the upper 16 bits of the external
        // attributes.
        const uint32_t mode = entry.link ? 0120777 : (entry.name.back() == '/' ? 040755 : 0100644);
        info.external_fa = uLong(mode) << 16;
        // The version-made-by value marks the entry as made on Unix, so readers take those upper
        // bits as a mode; the negative window bits write a raw deflate stream.
        EXPECT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                          nullptr, 0, (3 << 8) | 20, 0, 0),
                  ZIP_OK);
        zipWriteInFileInZip(zip, entry.content.data(), unsigned(entry.content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);
    return bytes.str();
}

// Only elements with a value are written, so a test can leave out any tag, e.g. {.version = "2"}
// yields just <version>2</version> under the root.
std::string indexXML(const IndexDocument& index) {
    std::string xml = "<?xml version=\"1.0\"?><promo><" + index.root + ">";
    auto add = [&](const char* tag, const std::optional<std::string>& value) {
        if (value) xml += std::string("<") + tag + ">" + *value + "</" + tag + ">";
    };
    add("version", index.version);
    add("url", index.url);
    add("width", index.width);
    add("height", index.height);
    add("data", index.data);
    add("maxappindex", index.maxAppIndex);
    return xml + "</" + index.root + "></promo>";
}

void PromoFixture::SetUp() {
    // The manual clock is installed before anything reads the time, so advance() in the tests
    // fully controls update intervals.
    clock = std::make_shared<platform::ManualClock>();
    platform::setClock(clock);
    root.write(std::string(kAppPath) + "/Contents/Info.plist",
               platform::toXmlPropertyList(platform::PlistDict{
                   {"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"},
                   {"CFBundleName", "Brisqo Pro"},
                   {"CFBundleShortVersionString", "1.0"},
                   {"CFBundleVersion", "7"},
               }));
    root.write(embeddedPage("pellomar.html"), "<html>embedded catalogue</html>");
    root.write(embeddedPage("news.html"), "<html>embedded news</html>");
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kAppPath));
    // Resets the defaults, paths and disk-access singletons so no state from an earlier test leaks
    // in.
    platform::UserDefaults::resetStandardForTesting();
    PathsGenerator::resetForTesting();
    DiskAccessRestoreManager::resetForTesting();
    // The local server and its authority, as the bundle's trusted settings give them.
    root.write(std::string(kAppPath) + "/Contents/Resources/test-ca.pem", server.certificatePEM());
    root.write(std::string(kAppPath) + "/Contents/Resources/" + std::string(kTrustedSettingsResourceName) + ".plist",
               platform::toXmlPropertyList(platform::PlistDict{
                   {std::string(PromoSettings::kCAFileKey), "test-ca.pem"},
                   {std::string(PromoSettings::kAllowedHostsKey), "127.0.0.1"},
                   {std::string(PromoSettings::kServerURLKey), server.url("")},
               }));
    root.mkdir(kDataFolder);
}

void PromoFixture::TearDown() {
    // Briefly runs the main queue so callbacks still queued by the test are delivered before the
    // singletons they use are reset.
    platform::runMainQueueUntil([] { return false; }, 0.05);
    PromoManager::resetForTesting();
    ScanServices::setPromotions(nullptr);
    DiskAccessRestoreManager::resetForTesting();
    // Runs what the resets themselves queued before the bundle, defaults, paths and clock are
    // cleared.
    platform::drainMainQueue();
    platform::Bundle::setMainBundleForTesting(nullptr);
    platform::UserDefaults::resetStandardForTesting();
    PathsGenerator::resetForTesting();
    platform::setClock(nullptr);
}

HTMLDownloaderInitData PromoFixture::newsLikeData() const {
    HTMLDownloaderInitData data;
    data.xml_url = server.url("/news.xml");
    data.xml_root_tag = "news";
    data.xml_version_tag = "version";
    data.xml_content_url_tag = "url";
    data.xml_window_width_tag = "width";
    data.xml_window_height_tag = "height";
    data.xml_custom_data_tag = "data";
    data.embedded_file_name = "news.html";
    data.embedded_width = 456;
    data.embedded_height = 457;
    data.file_name_to_load = "news.html";
    data.seconds_between_update = 86400;
    data.parentFolderPath = kDataFolder;
    data.html_folder_prefix = "News2_v";
    data.htmlChangedNotificationName = "test-news-changed";
    for (auto [field, name] : {std::pair{&data.prefs_last_update_date_key, "last_update_date"},
                               {&data.prefs_version_key, "version"},
                               {&data.prefs_html_folder_path_key, "folder_path"},
                               {&data.prefs_html_file_path_key, "file_path"},
                               {&data.prefs_window_width_key, "window_width"},
                               {&data.prefs_window_height_key, "window_height"},
                               {&data.prefs_custom_data_key, "custom_data"}})
        *field = std::string("T:news:") + name;
    return data;
}

HTMLDownloaderInitData PromoFixture::adsLikeData() const {
    HTMLDownloaderInitData data = newsLikeData();
    data.xml_url = server.url("/messages.xml");
    data.xml_root_tag = "messages";
    // The advertisement has no custom data and no embedded page, so those entries are cleared and
    // the embedded size is zero.
    data.xml_custom_data_tag.reset();
    data.xml_max_app_index_tag = "maxappindex";
    data.currentAppIndex = 7;
    data.embedded_file_name.reset();
    data.embedded_width = 0;
    data.embedded_height = 0;
    data.file_name_to_load = "advertisement.htm";
    data.seconds_between_update = 604800;
    data.html_folder_prefix = "Advertisement_v";
    data.htmlChangedNotificationName = "test-ads-changed";
    data.prefs_custom_data_key.reset();
    for (auto* key : {&data.prefs_last_update_date_key, &data.prefs_version_key, &data.prefs_html_folder_path_key,
                      &data.prefs_html_file_path_key, &data.prefs_window_width_key, &data.prefs_window_height_key})
        key->value().replace(0, 7, "T:ads:");
    return data;
}

void PromoFixture::publish(const std::string& indexPath, IndexDocument index, const std::string& packagePath,
                           const std::string& package) {
    // By default the index points at the package's own path on the server.
    if (!index.url) index.url = server.url(packagePath);
    // The package is served before the index that names it.
    server.setResponse(packagePath, {200, package, {}});
    server.setResponse(indexPath, {200, indexXML(index), {}});
}

void PromoFixture::settle(const HTMLDownloader& downloader) {
    // A downloader that still has tasks after 30 fails the test rather than hanging.
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return downloader.pendingTasks() == 0; }, 30));
}

std::vector<std::string> PromoFixture::dataFolderNames() const {
    auto names = platform::contentsOfDirectory(kDataFolder);
    // An unreadable or missing data folder yields an empty list.
    return names ? *names : std::vector<std::string>{};
}
