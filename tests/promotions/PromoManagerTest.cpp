// Index documents are written with designated initializers naming only
// the elements present.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include "catalogue/ScanServices.h"
#include "foundation/AppNotification.h"
#include "foundation/PromoSettings.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "promotions/AppRemoteSettings.h"
#include "promotions/HTMLDownloader.h"
#include "promotions/PromoManager.h"
#include "promotions/PromoManagerDefaults.h"
#include "promotions/PromoTestSupport.h"
#include "settings/DiskAccessRestoreManager.h"

using platform::UserDefaults;

namespace {

// Index paths on the fixture server where each promotion downloader fetches its XML.
constexpr const char* kNewsIndex = "/promo/mac-brisqo/news2Pro.xml";
constexpr const char* kCatalogueIndex = "/promo/mac-brisqo/toolsPro.xml";
constexpr const char* kAdsIndex = "/promo/mac-brisqo/messages.xml";

class PromoManagerTest : public PromoFixture {
protected:
    // Getting the instance starts the downloaders, and every one must finish before the presenters
    // are installed. So anything the first fetch would show is not counted.
    PromoManager& startManager() {
        auto& manager = PromoManager::GetInstance();
        settleAll(manager);
        manager.setNewsAutoShowPresenter([this] { ++newsShown; });
        manager.setPellomarPresenter([this] { ++catalogueShown; });
        return manager;
    }
    void settleAll(PromoManager& manager) {
        settle(*manager.getPellomarDownloader());
        settle(*manager.getNewsDowloader());
        settle(*manager.getAdsDownloader());
    }
    // Refreshes the cached answer about home-folder access, then runs the main queue so that
    // anything waiting on it takes place before the test goes on.
    void grantHomeFolderAccess() {
        DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
        platform::drainMainQueue();
    }
    void scan() { ScanServices::promotions()->pleaseShowWindowIfNeedAutomatically(); }

    int newsShown = 0;
    int catalogueShown = 0;
};

}  // namespace

// Each index is requested exactly once from the fixture's server, despite preferences naming
// another host. Since nothing is published, the catalogue uses its embedded page, and the
// catalogue and news windows get fixed embedded sizes (733×381 and 456×457).
TEST_F(PromoManagerTest, TheDownloadersFetchTheirIndexesUnderThePromotionFolder) {
    // The user's preferences never choose what is downloaded.
    UserDefaults::standard().setObject(PromoSettings::kServerURLKey, platform::PlistValue("https://elsewhere.example"));
    UserDefaults::standard().setObject(PromoSettings::kAllowedHostsKey, platform::PlistValue("elsewhere.example"));
    auto& manager = startManager();
    for (auto path : {kNewsIndex, kCatalogueIndex, kAdsIndex}) EXPECT_EQ(server.requestCount(path), 1) << path;
    EXPECT_EQ(manager.getPellomarDownloader()->getHtmlURL(), embeddedPage("pellomar.html"));
    EXPECT_EQ(manager.getPellomarDownloader()->getWindowSize(), (HTMLWindowSize{733, 381}));
    EXPECT_EQ(manager.getNewsDowloader()->getWindowSize(), (HTMLWindowSize{456, 457}));
    EXPECT_EQ(manager.getAdsDownloader()->initData().currentAppIndex, 7);
    EXPECT_EQ(manager.remoteSettings().url(), server.url("/promo/mac-brisqo/settings.dat"));
    EXPECT_EQ(PromoSettings::shared().getAppsDataXMLWebURL(), server.url("/promo/mac-brisqo/authv.xml"));
    // The product name in the campaign marks is percent-encoded, so its space becomes %20.
    EXPECT_EQ(PromoSettings::shared().getSendAnonymousDataTermsURL(),
              server.url("/mac-brisqo/privacy_policy?utm_source=Brisqo%20Pro&utm_medium=from%20app"));
}

TEST_F(PromoManagerTest, NewsStayFreshUntilReadAndAgainWhenANewerPageArrives) {
    int marked = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kNewsWasMarkedAsReadNotificationName), [&](const platform::Notification&) { ++marked; });
    auto& manager = startManager();
    EXPECT_EQ(manager.getNewsDowloader()->getVersion(), 0);
    // With no index served the version stays 0, yet the news still counts as fresh until it is
    // marked read.
    EXPECT_TRUE(manager.isHasFreshNews());
    manager.markNewsAsReaded();
    EXPECT_FALSE(manager.isHasFreshNews());
    EXPECT_EQ(marked, 1);

    publish(kNewsIndex, {.version = "2"}, "/n2.zip", makeZip({{"news.html", "two"}}));
    // One day plus five seconds on the manual clock passes the news's daily update interval, so
    // settling fetches version 2.
    advance(86400 + 5);
    settle(*manager.getNewsDowloader());
    EXPECT_TRUE(manager.isHasFreshNews());
    manager.markNewsAsReaded();
    EXPECT_FALSE(manager.isHasFreshNews());
}

TEST_F(PromoManagerTest, OnlyTheExactAutoShowValueAllShowsTheNewsOnceWhenItsPageArrives) {
    struct Case {
        std::optional<std::string> data;
        int shown;
    };
    // Only the exact text "auto-show:all" triggers a show, alone or as one of semicolon-separated
    // pairs. Upper case, an extra space or no data at all gives no show.
    for (const auto& c : {Case{"auto-show:all", 1}, Case{"a:b;auto-show:all", 1}, Case{"auto-show:ALL", 0},
                          Case{"auto-show: all", 0}, Case{std::nullopt, 0}}) {
        SCOPED_TRACE(c.data.value_or("(no data)"));
        // Every case starts from a fresh manager and defaults, an empty data folder and no stored
        // news version or update date. Without this, version 2 from the previous case would look
        // already seen.
        PromoManager::resetForTesting();
        UserDefaults::resetStandardForTesting();
        for (const auto& name : dataFolderNames()) platform::removeItem(std::string(kDataFolder) + "/" + name);
        for (auto key : {"PROMO_MANAGER:news-pro:version", "PROMO_MANAGER:news-pro:last_update_date"})
            UserDefaults::standard().removeObject(key);
        newsShown = 0;
        grantHomeFolderAccess();
        publish(kNewsIndex, {.version = "1", .data = c.data}, "/n1.zip", makeZip({{"news.html", "one"}}));
        auto& manager = startManager();  // the presenter is set after the first checks...
        EXPECT_EQ(newsShown, 0);
        // ...so the page of the next day is the one that counts.
        publish(kNewsIndex, {.version = "2", .data = c.data}, "/n2.zip", makeZip({{"news.html", "two"}}));
        advance(86400 + 5);
        settle(*manager.getNewsDowloader());
        EXPECT_EQ(newsShown, c.shown);
        advance(86400 + 5);  // the same version again shows nothing
        settle(*manager.getNewsDowloader());
        EXPECT_EQ(newsShown, c.shown);
    }
}

TEST_F(PromoManagerTest, ANewsAutoShowWaitsForAccessToTheHomeFolder) {
    auto& manager = startManager();
    // Before access to the home folder is known, the request is only remembered in the defaults.
    manager.showNewsAutomatically();
    EXPECT_EQ(newsShown, 0);
    EXPECT_TRUE(isNeedAutoShowNews());
    grantHomeFolderAccess();
    EXPECT_EQ(newsShown, 1);
    EXPECT_FALSE(isNeedAutoShowNews());
    // The pending flag was cleared on the first grant, so a second report shows nothing.
    grantHomeFolderAccess();  // reported again: nothing is pending
    EXPECT_EQ(newsShown, 1);
}

TEST_F(PromoManagerTest, NoAdvertisementOnAFirstRun) {
    auto& manager = startManager();
    EXPECT_FALSE(manager.isNeedShowAdvertisement());
    // The maximum program index published (7) equals the fixture's current index of 7.
    publish(kAdsIndex, {.root = "messages", .version = "1", .maxAppIndex = "7"}, "/ad.zip",
            makeZip({{"advertisement.htm", "ad"}}));
    // A week plus five seconds, which passes the advertisement's update interval.
    advance(604800 + 5);
    settle(*manager.getAdsDownloader());
    EXPECT_TRUE(manager.isNeedShowAdvertisement());
}

TEST_F(PromoManagerTest, TheCatalogueShowsItselfFromTheSecondScanThenEveryFourteenDaysForAHigherVersion) {
    auto& manager = startManager();
    scan();  // before access to the home folder is known: nothing, not even arming
    EXPECT_FALSE(isCanShowPellomarDialogAutomatically());
    grantHomeFolderAccess();
    scan();
    EXPECT_EQ(catalogueShown, 0);
    EXPECT_TRUE(isCanShowPellomarDialogAutomatically());
    scan();
    EXPECT_EQ(catalogueShown, 1);
    // The first automatic show records version 0 as shown.
    EXPECT_EQ(UserDefaults::standard().integerForKey(kPellomarShowedVersionKey), 0);
    advance(13 * 86400);
    scan();
    EXPECT_EQ(catalogueShown, 1);
    // Fifteen days in total have passed since the first show.
    advance(2 * 86400);
    scan();  // due by date, but the version was shown already
    EXPECT_EQ(catalogueShown, 1);

    publish(kCatalogueIndex, {.root = "pellomar", .version = "1"}, "/p1.zip", makeZip({{"pellomar.html", "one"}}));
    // A week passes, so the catalogue index is fetched again and version 1 arrives. Being higher
    // than the shown version 0, it is shown once; a further scan finds it already shown.
    advance(604800 + 5);
    settle(*manager.getPellomarDownloader());
    scan();
    EXPECT_EQ(catalogueShown, 2);
    scan();
    EXPECT_EQ(catalogueShown, 2);
}

TEST_F(PromoManagerTest, TheAdvertisementCounterRunsOnAcrossRestarts) {
    EXPECT_EQ(getShowNumberOfAd(), 1u);
    // The stored count survives resetting the in-memory defaults. So the second call continues at
    // 2 and the stored key reads 2.
    UserDefaults::resetStandardForTesting();
    EXPECT_EQ(getShowNumberOfAd(), 2u);
    EXPECT_EQ(UserDefaults::standard().integerForKey(kPromoAdsShowNumberKey), 2);
}

TEST_F(PromoManagerTest, TheDefaultsSwitchesReadOnlyTheirOwnValues) {
    EXPECT_FALSE(isNeedAutoShowNews());
    // A string "YES" written by someone else does not count; only the value the setter writes
    // turns the switch on.
    UserDefaults::standard().setObject(kPromoNewsAutoShowKey, platform::PlistValue("YES"));
    EXPECT_FALSE(isNeedAutoShowNews());
    setIsNeedAutoShowNews(true);
    EXPECT_TRUE(isNeedAutoShowNews());
    setIsNeedAutoShowNews(false);
    // Turning the switch off removes the key rather than storing false.
    EXPECT_FALSE(UserDefaults::standard().objectForKey(kPromoNewsAutoShowKey));

    // With no stored value, attaching the profile report defaults to on.
    EXPECT_TRUE(isNeedToAttachProfileReport());
    UserDefaults::standard().setObject(kPromoSendProfileReportKey, platform::PlistValue("no"));
    EXPECT_TRUE(isNeedToAttachProfileReport());
    setIsNeedToAttachProfileReport(false);
    EXPECT_FALSE(isNeedToAttachProfileReport());
}

// Marks are added only to well-formed HTTPS addresses; plain HTTP, free text and an empty string
// give nothing.
TEST(PromoSettingsMarks, CampaignMarksAreAppendedToValidAddressesOnly) {
    EXPECT_EQ(URLWithUTMmarksFromString("https://example.com/tour"),
              "https://example.com/tour?utm_source=Brisqo%20Pro&utm_medium=from%20app");
    EXPECT_FALSE(URLWithUTMmarksFromString("not an address"));
    EXPECT_FALSE(URLWithUTMmarksFromString("http://example.com/tour"));
    EXPECT_FALSE(URLWithUTMmarksFromString(""));
}
