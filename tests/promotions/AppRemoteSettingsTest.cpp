/*
 * Checks how the report switches are fetched from the fixture's local HTTPS server, kept in user
 * defaults together with an update date, and read back through an asynchronous request API. Each
 * case builds a fresh AppRemoteSettings after the stored copy has been forgotten or seeded, so
 * that each case acts as a new run. The server counts its requests, which shows when a stored copy
 * spares the download. Answers arrive on the settings' own queue, and request() blocks until one
 * does.
 */
#include <gtest/gtest.h>

#include <future>

#include "foundation/PromoSettings.h"
#include "platform/UserDefaults.h"
#include "promotions/AppRemoteSettings.h"
#include "promotions/PromoTestSupport.h"

using platform::PlistDate;
using platform::PlistDict;
using platform::PlistValue;
using platform::UserDefaults;

namespace {

class AppRemoteSettingsTest : public PromoFixture {
protected:
    // The callback API is made blocking here: the callback fills a promise and get() waits for it.
    // The callback must run on the settings' queue, which the assertion checks. If the callback
    // never ran, the test would hang here.
    std::optional<PlistValue> request(AppRemoteSettings& settings, int64_t key) {
        std::promise<std::optional<PlistValue>> answer;
        settings.requestValueForKey(key, [&](std::optional<PlistValue> value) {
            EXPECT_TRUE(settings.queue().isCurrent());
            answer.set_value(std::move(value));
        });
        return answer.get_future().get();
    }
    // isOn judges the raw answer. A later case shows that a boolean true or a non-zero number
    // counts as on, while strings, null and arrays count as off.
    bool on(AppRemoteSettings& settings, AppRemoteSettingsKey key) {
        return AppRemoteSettings::isOn(request(settings, int64_t(key)));
    }
    // The copy is dated ageSeconds before now, so a negative age dates it in the future. The
    // one-day rule holds on both sides: -86399 keeps the copy and -86401 replaces it.
    void storeCopy(double ageSeconds, PlistDict values) {
        values["__update-date"] = PlistValue(PlistDate{platform::now() - std::chrono::duration_cast<platform::TimePoint::duration>(
                                                                             platform::Seconds(ageSeconds))});
        UserDefaults::standard().setObject(AppRemoteSettings::kUserDefaultsSaveDataKey, PlistValue(values));
    }
    // A new run without the copy the previous case stored.
    void forgetStoredCopy() {
        UserDefaults::standard().removeObject(AppRemoteSettings::kUserDefaultsSaveDataKey);
        UserDefaults::standard().synchronize();
    }
    std::string url() const { return server.url("/promo/mac-brisqo/settings.dat"); }
};

}  // namespace

// The address that the shared promotion settings hand out must be exactly the one this fixture
// serves.
TEST_F(AppRemoteSettingsTest, TheAddressLiesInThePromotionFolder) {
    EXPECT_EQ(PromoSettings::shared().remoteSettingsURL(), url());
}

TEST_F(AppRemoteSettingsTest, AStoredCopyIsUsedForADayEitherWayThenReplacedOnce) {
    struct Case {
        double age;
        bool downloads;
    };
    server.setResponse("/promo/mac-brisqo/settings.dat", {200, R"({"ga-installed": false, "ga-removed": 1})", {}});
    int requests = 0;
    // Ages 86399 s away from now on either side are within a day, so the stored ga-installed true
    // answers and nothing is requested. At 86401 s either way the document is downloaded once,
    // which makes ga-installed false and ga-removed (1) on.
    for (auto c : {Case{86399, false}, Case{-86399, false}, Case{86401, true}, Case{-86401, true}}) {
        SCOPED_TRACE(c.age);
        forgetStoredCopy();
        storeCopy(c.age, {{"ga-installed", true}});
        AppRemoteSettings settings(url());
        EXPECT_EQ(on(settings, AppRemoteSettingsKey::GAInstalled), !c.downloads);
        EXPECT_EQ(on(settings, AppRemoteSettingsKey::GARemoved), c.downloads);
        requests += c.downloads ? 1 : 0;
        // requests grows only in the two downloading cases and ends at 2. A second request in any
        // run would break the equality.
        EXPECT_EQ(server.requestCount("/promo/mac-brisqo/settings.dat"), requests);  // once per run at most
    }
    // The new copy is stored, dated now.
    const auto stored = UserDefaults::standard().dictionaryForKey(AppRemoteSettings::kUserDefaultsSaveDataKey);
    ASSERT_TRUE(stored);
    // The last case (age -86401) downloaded, so what is stored now is the server's document, dated
    // now, with ga-removed as 1.
    EXPECT_EQ(platform::plistGet(*stored, "__update-date")->asDate()->time, platform::now());
    EXPECT_EQ(*platform::plistGet(*stored, "ga-removed"), PlistValue(int64_t(1)));
}

TEST_F(AppRemoteSettingsTest, OnlyABooleanTrueOrANonZeroNumberSwitchesAReportOn) {
    struct Case {
        const char* document;
        bool installed;
        bool removed;
    };
    // 2.5 counts as non-zero and so is on. The string "true", 0, null and an array all leave a
    // report off.
    const Case cases[] = {
        {R"({"ga-removed": true})", false, true},
        {R"({"ga-installed": "true", "ga-removed": 2.5})", false, true},
        {R"({"ga-installed": 0, "ga-removed": null})", false, false},
        {R"({"ga-installed": true, "ga-removed": [1]})", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.document);
        forgetStoredCopy();
        server.setResponse("/promo/mac-brisqo/settings.dat", {200, c.document, {}});
        AppRemoteSettings settings(url());
        EXPECT_EQ(on(settings, AppRemoteSettingsKey::GAInstalled), c.installed);
        EXPECT_EQ(on(settings, AppRemoteSettingsKey::GARemoved), c.removed);
    }
    // A value of another kind reaches the caller unchanged.
    server.setResponse("/promo/mac-brisqo/settings.dat", {200, R"({"ga-installed": "true"})", {}});
    forgetStoredCopy();
    AppRemoteSettings settings(url());
    // Key 0 answers the string that the document gives ga-installed, so key 0 reads that entry as
    // it stands.
    EXPECT_EQ(request(settings, 0), PlistValue("true"));
}

TEST_F(AppRemoteSettingsTest, WithoutAUsableDocumentTheStaleCopyOrTheDefaultsAnswer) {
    struct Case {
        const char* what;
        std::optional<LocalHTTPSServer::Response> response;  // nothing: unreachable (404)
        bool staleCopy;
    };
    // For "too large", 70000 spaces come before a valid "{}": the size alone makes the settings
    // ignore the document.
    const Case cases[] = {
        {"unreachable", std::nullopt, false},
        {"not JSON", LocalHTTPSServer::Response{200, "{ga-removed", {}}, false},
        {"an array", LocalHTTPSServer::Response{200, "[true]", {}}, false},
        {"too large", LocalHTTPSServer::Response{200, std::string(70000, ' ') + "{}", {}}, false},
        {"unreachable with a stale copy", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forgetStoredCopy();
        server.setResponse("/promo/mac-brisqo/settings.dat", c.response.value_or(LocalHTTPSServer::Response{404, "", {}}));
        // A copy three days old is past its day, yet it still answers when the download fails.
        if (c.staleCopy) storeCopy(3 * 86400, {{"ga-removed", true}});
        AppRemoteSettings settings(url());
        EXPECT_FALSE(on(settings, AppRemoteSettingsKey::GAInstalled));
        EXPECT_EQ(on(settings, AppRemoteSettingsKey::GARemoved), c.staleCopy);
        // A failed download neither stores anything in place of a missing copy nor deletes a stale
        // one.
        EXPECT_EQ(UserDefaults::standard().objectForKey(AppRemoteSettings::kUserDefaultsSaveDataKey).has_value(),
                  c.staleCopy);
    }
}

TEST_F(AppRemoteSettingsTest, TheUpdateDateOfEmptySettingsIsTheReferenceDateAndOtherKeysAreNone) {
    // Without an address nothing is fetched. Key 2 answers the update date, which with no copy is
    // the reference date, 978307200 in Unix seconds. Keys 3 and -1 answer nothing.
    AppRemoteSettings settings(std::nullopt);
    const auto date = request(settings, 2);
    ASSERT_TRUE(date && date->asDate());
    EXPECT_EQ(platform::toUnixSeconds(date->asDate()->time), 978307200.0);
    EXPECT_FALSE(request(settings, 3));
    EXPECT_FALSE(request(settings, -1));
}
