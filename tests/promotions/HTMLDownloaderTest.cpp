// Index documents are written with designated initializers naming only
// the elements present.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "promotions/HTMLDownloader.h"
#include "promotions/PagePackage.h"
#include "promotions/PromoTestSupport.h"

using platform::PlistValue;
using platform::UserDefaults;

namespace {

// Builds a package with a single entry: the page under the given name.
std::string page(const std::string& name, const std::string& text) { return makeZip({{name, text}}); }

class HTMLDownloaderTest : public PromoFixture {
protected:
    // Path of an unpacked page folder under the fixture's data folder.
    std::string folder(const std::string& name) const { return std::string(kDataFolder) + "/" + name; }
    // Defaults keys are a downloader's prefix plus a name. "T:news:" belongs to the news
    // downloader and "T:ads:" to the advertisement downloader.
    std::optional<int64_t> storedVersion(const char* prefix = "T:news:") const {
        return UserDefaults::standard().integerForKey(std::string(prefix) + "version");
    }
    // Counts posts of the named notification. The token is kept so that the observer lives as long
    // as the fixture.
    void countChanges(const std::string& name) {
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            name, [this](const platform::Notification&) { ++changes; });
    }
    int changes = 0;

private:
    platform::ObserverToken m_token;
};

}  // namespace

TEST(HTMLDownloaderData, CustomDataKeepsOnlyPiecesWithExactlyOneColon) {
    // "a:b" and "refresh-rate:7200" are kept. "c" has no colon and "d:e:f" has two, so both are
    // dropped. Spaces around the key and the value stay as they are.
    const auto entries = parseHTMLCustomData("a:b;c;d:e:f;refresh-rate:7200; x : y ");
    const std::map<std::string, std::string> expected{{"a", "b"}, {"refresh-rate", "7200"}, {" x ", " y "}};
    EXPECT_EQ(entries, expected);
    // When a key repeats, the later value wins.
    EXPECT_EQ(parseHTMLCustomData("k:1;k:2").at("k"), "2");
}

TEST(HTMLDownloaderData, AnIncompleteConfigurationNeverChecksAndHasNoPage) {
    TempRoot root;
    HTMLDownloaderInitData data;
    data.xml_url = "https://127.0.0.1:1/x.xml";
    // Only xml_url is set, so the data is not ready for work: the downloader starts no task and
    // offers no page.
    EXPECT_FALSE(data.isDataPrepareForWork());
    auto downloader = HTMLDownloader::initUsingData(data);
    EXPECT_EQ(downloader->pendingTasks(), 0);
    EXPECT_FALSE(downloader->getHtmlURL());
}

// Nothing is published, so both index requests fail. News falls back to its embedded page, at
// version 0 and size 456x457. The advertisement has no embedded page, so it shows none and stores
// no version.
TEST_F(HTMLDownloaderTest, WithoutNetworkTheEmbeddedPageShowsAndAPagelessDownloaderAsksAgainAtItsNextCheck) {
    auto news = HTMLDownloader::initUsingData(newsLikeData());
    auto ads = HTMLDownloader::initUsingData(adsLikeData());
    settle(*news);
    settle(*ads);
    EXPECT_EQ(news->getHtmlURL(), embeddedPage("news.html"));
    EXPECT_EQ(news->getVersion(), 0);
    EXPECT_EQ(news->getWindowSize(), (HTMLWindowSize{456, 457}));
    EXPECT_FALSE(ads->getHtmlURL());
    EXPECT_EQ(server.requestCount("/messages.xml"), 1);
    EXPECT_FALSE(storedVersion());

    // The check date was stored before the failed request; a week later (+5 s)
    // the advertisement asks again.
    advance(604800 + 5);
    settle(*ads);
    EXPECT_EQ(server.requestCount("/messages.xml"), 2);
}

TEST_F(HTMLDownloaderTest, WhenNoCheckIsDueTheNextComesAFullIntervalAfterTheStart) {
    auto& defaults = UserDefaults::standard();
    // A check an hour ago with a one-day interval would put the next one 23 h later. Yet no check
    // is due at start, so the timer runs a full 86400 s from the start plus 5 s. At 86404 s there
    // is still no request; at 86405 s the one request comes.
    defaults.setObject("T:news:last_update_date", PlistValue(platform::PlistDate{platform::now() - std::chrono::hours(1)}));
    auto news = HTMLDownloader::initUsingData(newsLikeData());
    settle(*news);
    EXPECT_EQ(server.requestCount("/news.xml"), 0);
    advance(86400 - 3600 + 10);  // past the stored next-check date
    platform::drainMainQueue();
    EXPECT_EQ(server.requestCount("/news.xml"), 0);
    advance(3600 - 10 + 5 - 1);
    platform::drainMainQueue();
    EXPECT_EQ(server.requestCount("/news.xml"), 0);
    advance(1);
    settle(*news);
    EXPECT_EQ(server.requestCount("/news.xml"), 1);
}

TEST_F(HTMLDownloaderTest, ANewerPackageIsUnpackedRecordedAndReplacesTheFolderBefore) {
    countChanges("test-news-changed");
    // Version 3 with size 600x400 and custom data; the package holds a folder entry and a file
    // inside it.
    publish("/news.xml", {.version = "3", .width = "600", .height = "400", .data = "auto-show:none"}, "/n3.zip",
            makeZip({{"news.html", "three"}, {"img/", ""}, {"img/a.png", "png"}}));
    auto news = HTMLDownloader::initUsingData(newsLikeData());
    settle(*news);
    ASSERT_EQ(news->getHtmlURL(), folder("News2_v3/news.html"));
    EXPECT_EQ(*platform::readFile(folder("News2_v3/img/a.png")), "png");
    // The temporary download folder is gone after unpacking.
    EXPECT_FALSE(platform::fileExists(folder("News2_v3/tmp_download_v3")));
    EXPECT_EQ(news->getVersion(), 3);
    EXPECT_EQ(news->getWindowSize(), (HTMLWindowSize{600, 400}));
    EXPECT_EQ(news->getCustomData()->at("auto-show"), "none");
    EXPECT_EQ(storedVersion(), 3);
    // One notification is posted for each new version installed.
    EXPECT_EQ(changes, 1);

    // The same version again downloads nothing.
    advance(86400 + 5);
    settle(*news);
    // The index was asked twice but the package only once, because an equal version is not
    // downloaded.
    EXPECT_EQ(server.requestCount("/news.xml"), 2);
    EXPECT_EQ(server.requestCount("/n3.zip"), 1);

    // A newer one replaces the folder; the index without custom data clears it.
    publish("/news.xml", {.version = "4"}, "/n4.zip", page("news.html", "four"));
    advance(86400 + 5);
    settle(*news);
    // The listing holds only the v4 folder, so the v3 folder did not survive the switch.
    EXPECT_EQ(dataFolderNames(), std::vector<std::string>{"News2_v4"});
    EXPECT_EQ(*platform::readFile(*news->getHtmlURL()), "four");
    EXPECT_EQ(news->getWindowSize(), (HTMLWindowSize{456, 457}));  // no size in the index: the embedded one
    EXPECT_FALSE(news->getCustomData());
    EXPECT_EQ(changes, 2);
}

// News2_v12 is taken by a folder and News2_v12_1 by a file, so unpacking uses News2_v12_2 and
// leaves the existing folder in place.
TEST_F(HTMLDownloaderTest, ATakenFolderNameGetsTheFirstFreeSuffix) {
    root.mkdir(folder("News2_v12"));
    root.write(folder("News2_v12_1"), "a file");
    publish("/news.xml", {.version = "12"}, "/n.zip", page("news.html", "twelve"));
    auto news = HTMLDownloader::initUsingData(newsLikeData());
    settle(*news);
    EXPECT_EQ(news->getHtmlURL(), folder("News2_v12_2/news.html"));
    EXPECT_TRUE(platform::isDirectory(folder("News2_v12")));
}

TEST_F(HTMLDownloaderTest, RefreshRateFromCustomDataReplacesTheIntervalOnlyFromAnHourUp) {
    // 7200 s is at least an hour and replaces the one-day interval. 600 s is below an hour, so the
    // interval stays at 86400 s. Each check is dated now, so no request is made.
    for (auto [data, interval] : {std::pair{"a:b;c;d:e:f;refresh-rate:7200", 7200}, {"refresh-rate:600", 86400}}) {
        SCOPED_TRACE(data);
        UserDefaults::resetStandardForTesting();
        UserDefaults::standard().setObject("T:news:version", PlistValue(int64_t(1)));
        UserDefaults::standard().setObject("T:news:custom_data", PlistValue(data));
        UserDefaults::standard().setObject("T:news:last_update_date", PlistValue(platform::PlistDate{platform::now()}));
        auto news = HTMLDownloader::initUsingData(newsLikeData());
        settle(*news);
        EXPECT_EQ(news->secondsBetweenUpdate(), interval);
    }
    EXPECT_EQ(server.requestCount("/news.xml"), 0);
}

TEST_F(HTMLDownloaderTest, AnAdvertisementIndexIsUsedOnlyWithAnApplicationIndexAtLeastTheBuildNumber) {
    struct Case {
        std::optional<std::string> maxAppIndex;
        bool used;
    };
    // The cases show that the build number is 7. A missing maxAppIndex, 6 and a non-number all
    // refuse the index; 7 accepts it and downloads the package once.
    for (const auto& c : {Case{std::nullopt, false}, Case{"6", false}, Case{"x", false}, Case{"7", true}}) {
        SCOPED_TRACE(c.maxAppIndex.value_or("(none)"));
        UserDefaults::resetStandardForTesting();
        // Page folders from the previous case are removed, so each case starts without a page.
        for (const auto& name : dataFolderNames()) platform::removeItem(folder(name));
        publish("/messages.xml", {.root = "messages", .version = "2", .maxAppIndex = c.maxAppIndex}, "/ad.zip",
                page("advertisement.htm", "ad"));
        // The server's count runs across cases, so only the difference belongs to this case.
        const int before = server.requestCount("/ad.zip");
        auto ads = HTMLDownloader::initUsingData(adsLikeData());
        settle(*ads);
        EXPECT_EQ(server.requestCount("/ad.zip") - before, c.used ? 1 : 0);
        EXPECT_EQ(ads->getHtmlURL().has_value(), c.used);
        if (c.used) {
            // An advertisement index without a size gives 0x0, not the news' embedded size.
            EXPECT_EQ(ads->getWindowSize(), (HTMLWindowSize{0, 0}));
        }
    }
}

TEST_F(HTMLDownloaderTest, ALowerVersionIsDownloadedWhenNoPageCanBeShown) {
    auto& defaults = UserDefaults::standard();
    defaults.setObject("T:ads:version", PlistValue(int64_t(5)));
    // Stored version 5 points at a folder that is not there, so no page can be shown and the lower
    // version 2 is taken.
    defaults.setObject("T:ads:folder_path", PlistValue(folder("Advertisement_v5")));  // deleted by hand
    defaults.setObject("T:ads:file_path", PlistValue(folder("Advertisement_v5/advertisement.htm")));
    publish("/messages.xml", {.root = "messages", .version = "2", .maxAppIndex = "9"}, "/ad.zip",
            page("advertisement.htm", "two"));
    auto ads = HTMLDownloader::initUsingData(adsLikeData());
    settle(*ads);
    EXPECT_EQ(ads->getHtmlURL(), folder("Advertisement_v2/advertisement.htm"));
    EXPECT_EQ(storedVersion("T:ads:"), 2);
}

TEST_F(HTMLDownloaderTest, AnEqualVersionWithTheFolderGoneShowsTheEmbeddedPageWithoutDownloading) {
    auto& defaults = UserDefaults::standard();
    // Stored version 3 equals the published one. Although its folder is gone, the index is read
    // and the package is not fetched, so the embedded page serves.
    defaults.setObject("T:news:version", PlistValue(int64_t(3)));
    defaults.setObject("T:news:folder_path", PlistValue(folder("News2_v3")));
    defaults.setObject("T:news:file_path", PlistValue(folder("News2_v3/news.html")));
    publish("/news.xml", {.version = "3"}, "/n.zip", page("news.html", "three"));
    auto news = HTMLDownloader::initUsingData(newsLikeData());
    settle(*news);
    EXPECT_EQ(server.requestCount("/news.xml"), 1);
    EXPECT_EQ(server.requestCount("/n.zip"), 0);
    EXPECT_EQ(news->getHtmlURL(), embeddedPage("news.html"));
}

TEST_F(HTMLDownloaderTest, APackageOfTheEmbeddedVersionOrWithoutItsPageIsRecordedButNotShown) {
    // Version 0 equals the embedded version: the embedded page stays in use.
    publish("/news.xml", {.version = "0"}, "/n0.zip", page("news.html", "zero"));
    auto news = HTMLDownloader::initUsingData(newsLikeData());
    settle(*news);
    EXPECT_EQ(server.requestCount("/n0.zip"), 0);
    EXPECT_EQ(news->getHtmlURL(), embeddedPage("news.html"));

    // Without an embedded page the advertisement downloads it at every check.
    publish("/messages.xml", {.root = "messages", .version = "0", .maxAppIndex = "7"}, "/a0.zip",
            page("advertisement.htm", "zero"));
    auto ads = HTMLDownloader::initUsingData(adsLikeData());
    settle(*ads);
    advance(604800 + 5);
    settle(*ads);
    // The week also ran the news' daily check: it ends before the index
    // changes, so that its next check falls a day after this one.
    settle(*news);
    // The package is fetched twice, at start and a week later, because version 0 gives the
    // advertisement no page. Advertisement_v0 still existed when the second copy was unpacked,
    // hence the _1.
    EXPECT_EQ(server.requestCount("/a0.zip"), 2);
    EXPECT_EQ(storedVersion("T:ads:"), 0);
    EXPECT_FALSE(ads->getHtmlURL());
    EXPECT_EQ(dataFolderNames(), std::vector<std::string>{"Advertisement_v0_1"});  // the first one was replaced

    // A package without the page file is recorded; the embedded page stays.
    publish("/news.xml", {.version = "5"}, "/n5.zip", page("other.html", "five"));
    advance(86400 + 5);
    settle(*news);
    EXPECT_EQ(storedVersion(), 5);
    EXPECT_EQ(news->getVersion(), 5);
    EXPECT_EQ(news->getHtmlURL(), embeddedPage("news.html"));
}

TEST_F(HTMLDownloaderTest, HostilePackagesAndAddressesAreRefusedWithoutTrace) {
    struct Case {
        const char* what;
        std::string package;
        std::optional<std::string> url;  // the package address; default: ours
    };
    // One byte over kMaximumPackageBytes.
    const std::string bigPage(HTMLDownloader::kMaximumPackageBytes + 1, 'x');
    // A 302 that leads to plain http on a port where nothing listens.
    server.setResponse("/to-http", {302, "", "http://127.0.0.1:1/n.zip"});
    server.setResponse("/big.zip", {200, bigPage, {}});
    const Case cases[] = {
        {"parent entry", makeZip({{"news.html", "ok"}, {"../evil", "x"}}), std::nullopt},
        {"nested parent entry", makeZip({{"news.html", "ok"}, {"a/../../evil", "x"}}), std::nullopt},
        {"absolute entry", makeZip({{"news.html", "ok"}, {"/abs", "x"}}), std::nullopt},
        {"backslash entry", makeZip({{"news.html", "ok"}, {"..\\evil", "x"}}), std::nullopt},
        {"drive entry", makeZip({{"news.html", "ok"}, {"C:evil", "x"}}), std::nullopt},
        {"link entry", makeZip({{"news.html", "ok"}, {"link", "/Users/tester"}}), std::nullopt},
        {"not a zip", "plain text", std::nullopt},
        {"http package", page("news.html", "ok"), "http://127.0.0.1:" + std::to_string(server.port()) + "/n.zip"},
        {"another host", page("news.html", "ok"), "https://localhost:" + std::to_string(server.port()) + "/n.zip"},
        {"redirect to http", page("news.html", "ok"), server.url("/to-http")},
        {"oversized package", "", server.url("/big.zip")},
    };
    // The third field marks this entry as a symbolic link. It is built here and replaces the zip
    // from the table for the "link entry" case only.
    ZipEntry link{"link", "/Users/tester", true};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Version 2 is in use; the hostile version 3 must leave it as it is.
        UserDefaults::resetStandardForTesting();
        root.write(folder("News2_v2/news.html"), "two");
        auto& defaults = UserDefaults::standard();
        defaults.setObject("T:news:version", PlistValue(int64_t(2)));
        defaults.setObject("T:news:folder_path", PlistValue(folder("News2_v2")));
        defaults.setObject("T:news:file_path", PlistValue(folder("News2_v2/news.html")));
        defaults.removeObject("T:news:last_update_date");
        std::string package = c.package;
        if (std::string(c.what) == "link entry") package = makeZip({{"news.html", "ok"}, link});
        IndexDocument index{.version = "3"};
        index.url = c.url;
        publish("/news.xml", index, "/n.zip", package);
        auto news = HTMLDownloader::initUsingData(newsLikeData());
        settle(*news);
        // Nothing new is written, no version is recorded, and the v2 folder and page are left
        // untouched.
        EXPECT_EQ(dataFolderNames(), std::vector<std::string>{"News2_v2"});
        EXPECT_EQ(storedVersion(), 2);
        EXPECT_EQ(UserDefaults::standard().stringForKey("T:news:folder_path"), folder("News2_v2"));
        EXPECT_EQ(news->getHtmlURL(), folder("News2_v2/news.html"));
    }
    // No entry may land outside the data folder, whether through parent steps or through an
    // absolute path.
    EXPECT_FALSE(platform::fileExists("/Users/tester/Library/Application Support/evil"));
    EXPECT_FALSE(platform::fileExists("/abs"));
    EXPECT_FALSE(platform::fileExists("/Users/tester/Library/Application Support/com.quorvel.Brisqo-Pro/evil"));
}

// A stored folder outside the data folder is not shown at start. After version 3 arrives, the
// user's file in that folder is still there with its contents.
TEST_F(HTMLDownloaderTest, AStoredFolderPathOutsideOurFoldersIsNeitherShownNorRemoved) {
    root.write("/Users/tester/Documents/news.html", "mine");
    auto& defaults = UserDefaults::standard();
    defaults.setObject("T:news:version", PlistValue(int64_t(2)));
    defaults.setObject("T:news:folder_path", PlistValue("/Users/tester/Documents"));
    defaults.setObject("T:news:file_path", PlistValue("/Users/tester/Documents/news.html"));
    defaults.setObject("T:news:last_update_date", PlistValue(platform::PlistDate{platform::now()}));
    auto news = HTMLDownloader::initUsingData(newsLikeData());
    settle(*news);
    EXPECT_EQ(news->getHtmlURL(), embeddedPage("news.html"));

    publish("/news.xml", {.version = "3"}, "/n.zip", page("news.html", "three"));
    advance(86400 + 5);
    settle(*news);
    EXPECT_EQ(news->getHtmlURL(), folder("News2_v3/news.html"));
    EXPECT_EQ(*platform::readFile("/Users/tester/Documents/news.html"), "mine");
}

TEST(PagePackageNames, OnlyNamesThatStayInsideTheFolderAreSafe) {
    // A name is safe only if it is non-empty and relative, has no backslash or drive prefix, and
    // has no ".." component. "a..b" is an ordinary name, while "x/.." ends in one.
    for (auto [name, safe] : {std::pair{"news.html", true}, {"img/a.png", true}, {"img/", true}, {"a..b", true},
                              {"../x", false}, {"a/../../x", false}, {"..", false}, {"/abs", false}, {"a\\b", false},
                              {"C:x", false}, {"c:/x", false}, {"", false}, {"x/..", false}}) {
        EXPECT_EQ(isSafePackageEntryName(name), safe) << name;
    }
}

TEST(PagePackageLimits, TooManyEntriesOrTooManyBytesRefuseThePackage) {
    TempRoot root;
    struct Case {
        const char* what;
        PagePackageLimits limits;
        bool ok;
    };
    const std::string zip = makeZip({{"a.html", "12345"}, {"b.html", "67890"}});
    root.write("/tmp/p.zip", zip);
    // The zip holds 2 entries of 5 bytes each. Limits {2, 10} fit exactly, while 1 entry or 9
    // bytes refuse the package.
    for (const auto& c : {Case{"within", {2, 10}, true}, Case{"too many entries", {1, 100}, false},
                          Case{"too many bytes", {10, 9}, false}}) {
        SCOPED_TRACE(c.what);
        root.mkdir("/out");
        EXPECT_EQ(unpackPagePackage("/tmp/p.zip", "/out", c.limits).ok(), c.ok);
        // A refused package has written nothing.
        EXPECT_EQ(platform::contentsOfDirectory("/out")->size(), c.ok ? 2u : 0u);
        platform::removeItem("/out");
    }
}
