/*
 * Tests the installed-applications and removed-items reports that the shared reporting object
 * posts to a local test server, along with the collector and the on-disk store behind them. The
 * fixture gives that object a fresh switch source, which reads a settings document from the
 * server, and a consent presenter that only counts its calls; it undoes both after each test.
 * Tests write small application bundles under the temporary root and wrap them as separated bundle
 * items. scanEnd then triggers the installed report, waits for the expected posts and decodes each
 * post's "data" form field with postedData. Removed-item tests fill the remove collector directly,
 * call sendCollectedRemovedData and check the consent calls, the posts and what the collector
 * keeps. restart stands for a new run: it settles, resets the shared object and makes new
 * switches, while the store on disk stays.
 */
#include "promotions/ServerCommunication.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DataCompressor.h"
#include "foundation/FileItem.h"
#include "foundation/JSONDataCollector.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/KnowledgeBaseUserDefaults.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/SeparatedBundleItem.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "promotions/InstalledAppsCollector.h"
#include "promotions/PromoTestSupport.h"
#include "promotions/QVGoogleAnalytics.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// Each report posts to its own path. The fixture answers both paths with "ok", and tests count
// posts per path to tell the two reports apart.
constexpr const char* kInstalledPath = "/actions/Trovik/SaveInstalledAppsInfo.php";
constexpr const char* kRemovedPath = "/actions/Trovik/SaveRemovedAppsInfo.php";

// The "data" field of a posted form.
nlohmann::json postedData(const LocalHTTPSServer::Post& post) {
    // A body with no form part named data gives a JSON null, which never equals an expected
    // document.
    const auto start = post.body.find("name=\"data\"\r\n\r\n");
    if (start == std::string::npos) return nullptr;
    // Skips the header marker, so `from` is the first byte of the field's value.
    const auto from = start + std::string_view("name=\"data\"\r\n\r\n").size();
    // The value ends at the next boundary line. If there is none, `end` is npos, `end - from` is
    // huge, and substr clamps it to the rest of the body.
    const auto end = post.body.find("\r\n--", from);
    // With exceptions off, a malformed value yields a discarded JSON value instead of throwing.
    // For example, the part `name="data"\r\n\r\n[1]\r\n--b` gives the text "[1]" and the array
    // [1].
    return nlohmann::json::parse(post.body.substr(from, end - from), nullptr, false);
}

class UsageReportsTest : public PromoFixture {
protected:
    // The base fixture is set up first, then the shared settings and knowledge base are reset, so
    // that no test sees another test's consent answer or domains.
    void SetUp() override {
        PromoFixture::SetUp();
        UserDefaultsSettings::resetForTesting();
        KnowledgeBase::resetSharedInstanceForTesting();
        // Both report switches default to on. Tests that need a switch off replace this response
        // before the switches are first asked.
        server.setResponse("/settings.dat", {200, R"({"ga-installed": true, "ga-removed": true})", {}});
        server.setResponse(kInstalledPath, {200, "ok", {}});
        server.setResponse(kRemovedPath, {200, "ok", {}});
        newSwitches();
        reports().resetForTesting();
        // The presenter only counts, so tests stand in for the user by storing the answer in the
        // settings themselves and calling the send again.
        reports().setConsentPresenter([this] { ++consentShown; });
    }
    // settle runs first so that work still queued by the test finishes while the presenter, which
    // captures this fixture, is still installed.
    void TearDown() override {
        settle();
        reports().setConsentPresenter(nullptr);
        reports().setSwitchSourceForTesting(nullptr);
        reports().resetForTesting();
        UserDefaultsSettings::resetForTesting();
        PromoFixture::TearDown();
    }
    // A process-wide object, so its collectors and switch source carry over from test to test
    // unless SetUp and TearDown reset them.
    static ServerCommunication& reports() { return ServerCommunication::shared(); }

    // The switches of a new run (asked of the server at their first use).
    void newSwitches() {
        switches = std::make_shared<AppRemoteSettings>(server.url("/settings.dat"));
        // The lambda holds its own copy of the shared pointer, so the switch source keeps this
        // run's settings alive even after a later newSwitches replaces `switches`.
        reports().setSwitchSourceForTesting([s = switches](AppRemoteSettingsKey key, AppRemoteSettings::Completion c) {
            s->requestValueForKey(int64_t(key), std::move(c));
        });
    }
    // A new run of the program: fresh collectors and switches.
    void restart() {
        // Settling before the reset lets the previous run's pending posts land and be counted in
        // that run, not in the next one.
        settle();
        reports().resetForTesting();
        newSwitches();
    }
    // Waits until the switches answered, then briefly: long enough for a post
    // that should not be there to show, too short to wait for one that should
    // (scanEnd waits for those).
    void settle() {
        // An empty synchronous block returns only after every block queued before it on the
        // switches' queue has run, so any server answer has been handled.
        switches->queue().sync([] {});
        // The predicate is never true, so the main queue runs for the full 0.3 seconds.
        platform::runMainQueueUntil([] { return false; }, 0.3);
    }

    // Writes a minimal Info.plist. A missing version leaves out the short-version key, which the
    // report shows as "-" and the store as "?". A sandboxed app also gets an entitlements file
    // with the sandbox key set to true.
    void writeApp(const std::string& name, const std::string& id, const std::optional<std::string>& version,
                  bool sandboxed = false) {
        platform::PlistDict info{{"CFBundleIdentifier", id}, {"CFBundleName", name}};
        if (version) info["CFBundleShortVersionString"] = *version;
        const std::string path = "/Applications/" + name + ".app";
        root.write(path + "/Contents/Info.plist", platform::toXmlPropertyList(info));
        if (sandboxed)
            root.write(path + "/Contents/Resources/" + name + ".entitlements",
                       platform::toXmlPropertyList(platform::PlistDict{{"com.apple.security.app-sandbox", true}}));
    }
    // Builds the item from a depth-0 tree of the bundle with group -1. A missing bundle fails the
    // check but still yields an item wrapping null.
    std::shared_ptr<SeparatedBundleItem> separated(const std::string& name, const std::string& id) {
        auto item = BundleDepFileItem::CreateFromFileItemWithGroup(
            FileItem::createTreeForPathWithDeep("/Applications/" + name + ".app", 0), -1);
        EXPECT_TRUE(item) << name;
        return std::make_shared<SeparatedBundleItem>(item, DomainBundleIdentifier::initWithBundleId(id));
    }
    // One scan's end with these applications; answers the installed
    // applications posted by it (one list per post), once the `expected`
    // posts are in.
    std::vector<nlohmann::json> scanEnd(const std::vector<std::shared_ptr<SeparatedBundleItem>>& bundles,
                                        size_t expected = 0) {
        // Counting the earlier posts first means repeated calls in one test return only the posts
        // made by this call.
        const size_t before = server.posts(kInstalledPath).size();
        reports().fillAndSendCollectedInstalledApps(bundles);
        // Waits up to 30 seconds. With `expected` at 0 the predicate holds at once, and only
        // settle's 0.3 seconds remain to catch an unwanted post.
        EXPECT_TRUE(platform::runMainQueueUntil(
            [&] { return server.posts(kInstalledPath).size() >= before + expected; }, 30));
        settle();
        std::vector<nlohmann::json> sent;
        const auto posts = server.posts(kInstalledPath);
        for (size_t i = before; i < posts.size(); ++i) sent.push_back(postedData(posts[i]));
        return sent;
    }
    // Each entry becomes "name version", with "-" for a missing key; {"name":"Viewer"} gives
    // "Viewer -". Sorting makes the check ignore the order of the posted list.
    static std::vector<std::string> names(const nlohmann::json& document) {
        std::vector<std::string> list;
        for (const auto& app : document["apps"]) list.push_back(app.value("name", "-") + " " + app.value("version", "-"));
        std::sort(list.begin(), list.end());
        return list;
    }

    std::shared_ptr<AppRemoteSettings> switches;
    int consentShown = 0;
};

// Consent stored as no: no request of any kind reaches the server (the switches are not even
// fetched), the waiting records are dropped, the consent window never shows and no client
// identifier is stored.
TEST_F(UsageReportsTest, WithUsageDataOffNeitherReportAsksTheServerAnything) {
    writeApp("Editor", "com.example.editor", "1.0");
    reports().removeDataCollector().addData(
        BundleDepFileItem::CreateFromFileItemWithGroup(FileItem::createTreeForPathWithDeep("/Applications/Editor.app", 0), -1)
            ->generateRemoveDataForSending());
    // Set after the record is added, so the drop has to happen when sending, not when collecting.
    UserDefaultsSettings::GetInstance().setSendAnonymousData(false);  // answered "no"
    reports().sendCollectedRemovedData();
    EXPECT_TRUE(scanEnd({separated("Editor", "com.example.editor")}).empty());
    EXPECT_FALSE(reports().removeDataCollector().hasData());
    EXPECT_EQ(server.totalRequestCount(), 0);
    EXPECT_EQ(consentShown, 0);
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(UserDefaultsSettings::kAnonymousClientIDKey));
}

TEST_F(UsageReportsTest, TheFirstRemovalOfAFreshInstallationAsksAndKeepsItsRecordsUntilTheAnswer) {
    writeApp("Editor", "com.example.editor", "1.0");
    reports().sendCollectedRemovedData();  // nothing collected: nothing asked
    // Lets any presenter call queued on the main queue run before the count is read.
    platform::drainMainQueue();
    EXPECT_EQ(consentShown, 0);
    reports().removeDataCollector().addData(
        BundleDepFileItem::CreateFromFileItemWithGroup(FileItem::createTreeForPathWithDeep("/Applications/Editor.app", 0), -1)
            ->generateRemoveDataForSending());
    reports().sendCollectedRemovedData();
    platform::drainMainQueue();
    EXPECT_EQ(consentShown, 1);
    // While the answer is pending the record stays, so that an "Agree" can still send it.
    EXPECT_TRUE(reports().removeDataCollector().hasData());
    // Closing the window without "Agree" stores "no" and drops the records.
    UserDefaultsSettings::GetInstance().setSendAnonymousData(false);
    reports().sendCollectedRemovedData();
    settle();
    EXPECT_FALSE(reports().removeDataCollector().hasData());
    // Storing the answer through the settings marks it as chosen by the user, which ends the
    // asking.
    EXPECT_TRUE(UserDefaultsSettings::GetInstance().sendAnonymousDataChangedByUser());
    EXPECT_EQ(server.totalRequestCount(), 0);
}

// The first scan sends both applications in a single post. Scans that find nothing unreported send
// nothing, and the store on disk carries that knowledge into the next run. A new version is
// reported as a new application.
TEST_F(UsageReportsTest, ANewApplicationIsReportedOnceAndAgainAfterAVersionChange) {
    UserDefaultsSettings::GetInstance().setSendAnonymousData(true);
    writeApp("Editor", "com.example.editor", "1.9");
    writeApp("Viewer", "com.example.viewer", std::nullopt);
    auto first = scanEnd({separated("Editor", "com.example.editor"), separated("Viewer", "com.example.viewer")}, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(names(first[0]), (std::vector<std::string>{"Editor 1.9", "Viewer -"}));
    // The installed report carries the analytics client identifier as "uid"; the removed report
    // carries none.
    EXPECT_EQ(first[0]["uid"], QVGoogleAnalytics::shared().clientID());
    // Installed entries have no "type" key, unlike removed ones.
    EXPECT_EQ(first[0]["apps"][0].count("type"), 0u);
    // A scan with nothing new sends nothing, in this run or the next.
    EXPECT_TRUE(scanEnd({separated("Editor", "com.example.editor")}).empty());
    restart();
    EXPECT_TRUE(scanEnd({separated("Editor", "com.example.editor"), separated("Viewer", "com.example.viewer")}).empty());
    writeApp("Editor", "com.example.editor", "2.0");
    auto updated = scanEnd({separated("Editor", "com.example.editor")}, 1);
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(names(updated[0]), (std::vector<std::string>{"Editor 2.0"}));
    // The store names each application by its three values, "?" for none.
    const auto store = platform::readPropertyListDictionary(*InstalledAppsStorage::defaultLocation());
    ASSERT_TRUE(store);
    EXPECT_EQ(platform::plistString(*store, "version"), "1");
    const auto* content = store->at("content").asArray();
    ASSERT_TRUE(content);
    std::vector<std::string> identities;
    for (const auto& v : *content) identities.push_back(*v.asString());
    EXPECT_EQ(identities, (std::vector<std::string>{R"(["com.example.editor","Editor","1.9"])",
                                                    R"(["com.example.editor","Editor","2.0"])",
                                                    R"(["com.example.viewer","Viewer","?"])"}));
}

TEST_F(UsageReportsTest, SandboxedApplicationsAreNeverListedAndASwitchedOffReportIsNotSent) {
    UserDefaultsSettings::GetInstance().setSendAnonymousData(true);
    writeApp("Boxed", "com.example.boxed", "1.0", true);
    // The only application is sandboxed, so the list is empty and nothing is posted.
    EXPECT_TRUE(scanEnd({separated("Boxed", "com.example.boxed")}).empty());
    writeApp("Editor", "com.example.editor", "1.0");
    server.setResponse("/settings.dat", {200, R"({"ga-removed": true})", {}});
    // Removing the saved settings makes the next run's switches ask the server again, so they see
    // the new document with "ga-installed" missing.
    platform::UserDefaults::standard().removeObject(AppRemoteSettings::kUserDefaultsSaveDataKey);  // a day later
    restart();
    EXPECT_TRUE(scanEnd({separated("Editor", "com.example.editor")}).empty());
    EXPECT_EQ(reports().installedAppsCollector(), nullptr);  // the switch said no: nothing collected
    // One fetch per run, two runs: the answer is not asked again within a run.
    EXPECT_EQ(server.requestCount("/settings.dat"), 2);
}

// The domain com.example.suite is written into the compressed knowledge resource, so the knowledge
// base holds it and its application is kept off the list.
TEST_F(UsageReportsTest, AnApplicationOfAKnowledgeBaseGroupIsNeverListed) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<base><domains><d v=\"com.example.suite\">"
                            "<g v=\"caches\"><f>/Library/Caches/com.example.suite</f></g></d></domains></base>\n";
    root.write(std::string(kAppPath) + "/Contents/Resources/auth.cer", *DataCompressor::compressData(xml));
    // The last update check was just made: making the knowledge base starts none.
    platform::UserDefaults::standard().setObject(kAuthLastUpdateKey, platform::toUnixSeconds(clock->now()) - 978307200);
    // The shared knowledge base is built only after its resource exists, so it loads that domain.
    KnowledgeBase::sharedInstance();
    UserDefaultsSettings::GetInstance().setSendAnonymousData(true);
    writeApp("Suite", "com.example.suite", "1.0");
    writeApp("Editor", "com.example.editor", "1.0");
    auto sent = scanEnd({separated("Suite", "com.example.suite"), separated("Editor", "com.example.editor")}, 1);
    // The reset comes before the assertions, so a failed ASSERT cannot leave these domains behind
    // for later tests.
    KnowledgeBase::resetSharedInstanceForTesting();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(names(sent[0]), (std::vector<std::string>{"Editor 1.0"}));
}

// Three bad files are tried: text that is not a property list, an unknown version "2", and a
// content array holding a number. Each reads as an empty set. A version-1 file of strings reads as
// those strings.
TEST_F(UsageReportsTest, AnUnreadableStoreCountsAsEmpty) {
    const auto location = *InstalledAppsStorage::defaultLocation();
    for (const std::string& bad : {std::string("not a property list"),
                                   platform::toXmlPropertyList(platform::PlistDict{{"version", "2"},
                                                                                   {"content", platform::PlistArray{"x"}}}),
                                   platform::toXmlPropertyList(platform::PlistDict{{"version", "1"},
                                                                                   {"content", platform::PlistArray{1}}})}) {
        root.write(location, bad);
        EXPECT_TRUE(InstalledAppsStorage(location).content().empty());
    }
    root.write(location, platform::toXmlPropertyList(platform::PlistDict{{"version", "1"},
                                                                        {"content", platform::PlistArray{"a", "b"}}}));
    EXPECT_EQ(InstalledAppsStorage(location).content(), (std::set<std::string>{"a", "b"}));
}

TEST_F(UsageReportsTest, TheClientIdentifierLastsUntilUsageDataIsTurnedOff) {
    auto& settings = UserDefaultsSettings::GetInstance();
    settings.setSendAnonymousData(true);
    const std::string first = QVGoogleAnalytics::shared().clientID();
    // The checks below match a version-4 UUID in its text form: 36 characters, dashes at 8, 13, 18
    // and 23, a '4' at 14, and only uppercase hex digits.
    EXPECT_EQ(first.size(), 36u);
    for (size_t i : {8u, 13u, 18u, 23u}) EXPECT_EQ(first[i], '-');
    EXPECT_EQ(first[14], '4');
    EXPECT_EQ(first.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    // Reloading the defaults stands for a later run, so the identifier must come from storage, not
    // from memory.
    platform::UserDefaults::resetStandardForTesting();  // a later run reads the stored one
    EXPECT_EQ(QVGoogleAnalytics::shared().clientID(), first);
    settings.setSendAnonymousData(false);
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey(UserDefaultsSettings::kAnonymousClientIDKey));
    settings.setSendAnonymousData(true);
    // Turning usage data on again makes a new identifier, since the old one was removed.
    EXPECT_NE(QVGoogleAnalytics::shared().clientID(), first);
}

// A record with a key of its own, for the collector's rules.
struct TestRecord {
    // The collector keeps one record per value of this key.
    std::string key;
    std::string value;
    // Only the value is written out, so the key never shows in the document.
    nlohmann::json toJSON() const { return {{"v", value}}; }
    const std::string& sourceKey() const { return key; }
};

// The builder turns an empty record list into no document. The other checks show replacement by
// source key, compact output, and no document once a record is not valid UTF-8.
TEST(JSONDataCollectorTest, ALaterRecordOfOneSourceReplacesTheEarlierAndNoRecordsMakeNoDocument) {
    JSONDataCollector<TestRecord> collector([](nlohmann::json records) -> std::optional<nlohmann::json> {
        if (records.empty()) return std::nullopt;
        return records;
    });
    EXPECT_FALSE(collector.buildJSON());
    collector.addData({"1", "old"});
    collector.addData({"2", "other"});
    collector.addData({"1", "new"});
    EXPECT_EQ(nlohmann::json::parse(*collector.buildJSON()), nlohmann::json::parse(R"([{"v":"new"},{"v":"other"}])"));
    EXPECT_EQ(collector.buildJSON()->find(' '), std::string::npos);  // compact
    collector.addData({"3", std::string("\xFF")});                    // not UTF-8: no document
    EXPECT_FALSE(collector.buildJSON());
    collector.clearData();
    EXPECT_FALSE(collector.hasData());
}

// Three records, of which the first two share a source. The post holds only the later of those
// two, plus the third record without a bundle id.
TEST_F(UsageReportsTest, AgreeSendsTheWaitingRemovedItemsOnceAsTheDataField) {
    auto& collected = reports().removeDataCollector();
    collected.addData(RemovedItemDataCollected("Old", "1", "com.example.tool", 0, "7"));
    collected.addData(RemovedItemDataCollected("Tool", std::nullopt, "com.example.tool", 0, "7"));  // the later of one source
    collected.addData(RemovedItemDataCollected("Login", std::nullopt, std::nullopt, 3, "8"));
    reports().sendCollectedRemovedData();
    settle();
    EXPECT_EQ(consentShown, 1);
    // Before the answer nothing is posted, and the consent window shows once.
    EXPECT_TRUE(server.posts(kRemovedPath).empty());
    UserDefaultsSettings::GetInstance().setSendAnonymousData(true);  // "Agree", and the window calls back
    reports().sendCollectedRemovedData();
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return server.posts(kRemovedPath).size() == 1; }, 30));
    EXPECT_EQ(postedData(server.posts(kRemovedPath)[0]),
              nlohmann::json::parse(R"([{"bundleId":"com.example.tool","name":"Tool","type":"a"},{"name":"Login","type":"li"}])"));
    // The removed report has no "uid" anywhere in its body.
    EXPECT_EQ(server.posts(kRemovedPath)[0].body.find("uid"), std::string::npos);
    EXPECT_FALSE(collected.hasData());
    reports().sendCollectedRemovedData();  // nothing left: nothing sent again
    settle();
    EXPECT_EQ(server.posts(kRemovedPath).size(), 1u);
    EXPECT_EQ(consentShown, 1);
}

// With "ga-removed" missing from the settings, the removal is dropped at send time. The settings
// are fetched once and nothing is posted to the removed path.
TEST_F(UsageReportsTest, WithTheRemovedItemsSwitchOffARemovalSendsNothingAndKeepsNothing) {
    server.setResponse("/settings.dat", {200, R"({"ga-installed": true})", {}});
    UserDefaultsSettings::GetInstance().setSendAnonymousData(true);
    reports().removeDataCollector().addData(RemovedItemDataCollected("Tool", "1", "com.example.tool", 1, "9"));
    reports().sendCollectedRemovedData();
    settle();
    EXPECT_FALSE(reports().removeDataCollector().hasData());
    EXPECT_TRUE(server.posts(kRemovedPath).empty());
    EXPECT_EQ(server.requestCount("/settings.dat"), 1);
}

}  // namespace
