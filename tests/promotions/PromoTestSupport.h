#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "promotions/HTMLDownloader.h"
#include "support/LocalHTTPSServer.h"
#include "support/TempRoot.h"

// One member of a test zip package.
struct ZipEntry {
    std::string name;
    std::string content;
    bool link = false;  // stored as a symbolic link to `content`
};
std::string makeZip(const std::vector<ZipEntry>& entries);

// An index document: <promo><root><version/><url/>...</root></promo>, with
// each optional child only when given.
struct IndexDocument {
    std::string root = "news";
    std::optional<std::string> version;
    std::optional<std::string> url;
    std::optional<std::string> width;
    std::optional<std::string> height;
    std::optional<std::string> data;
    std::optional<std::string> maxAppIndex;
};
std::string indexXML(const IndexDocument& index);

// A test root with the program's bundle (build number 7, the embedded pages
// "pellomar.html" and "news.html"), a manual clock, a local HTTPS server that
// the promotion settings point at and trust, and fresh defaults.
class PromoFixture : public ::testing::Test {
protected:
    static constexpr const char* kAppPath = "/Applications/Brisqo Pro.app";
    static constexpr const char* kDataFolder = "/Users/tester/Library/Application Support/com.quorvel.Brisqo-Pro";

    void SetUp() override;
    void TearDown() override;

    std::string embeddedPage(const std::string& name) const { return std::string(kAppPath) + "/Contents/Resources/" + name; }
    // A downloader configured like the news (custom data, embedded page) or,
    // with embedded false, like the advertisement (no embedded page, an
    // application index of 7).
    HTMLDownloaderInitData newsLikeData() const;
    HTMLDownloaderInitData adsLikeData() const;
    // Serves an index at `indexPath` naming a package at `packagePath`.
    void publish(const std::string& indexPath, IndexDocument index, const std::string& packagePath,
                 const std::string& package);
    void advance(double seconds) { clock->advance(platform::Seconds(seconds)); }
    // Runs the main queue until the downloader has no pending work.
    void settle(const HTMLDownloader& downloader);
    // Names under the data folder, sorted.
    std::vector<std::string> dataFolderNames() const;

    TempRoot root;
    std::shared_ptr<platform::ManualClock> clock;
    LocalHTTPSServer server;
};
