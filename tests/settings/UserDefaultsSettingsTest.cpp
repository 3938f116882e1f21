/*
 * Tests the user-defaults-backed settings singleton against a fresh store. The tests cover
 * defaults, accessors read once versus read at every call, value validation, what setters store
 * and the notifications they post. They also cover the helper login item behind trash monitoring.
 * The fixture counts skip-list-changed posts in `m_posts`. It can record login-item switches
 * through the WatcherSettings test hook and hide-recommendation posts. `changeFromOutside`
 * simulates another process by writing the backing store and synchronizing, and a table-driven
 * test walks every accessor's key, default and caching.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <functional>

#include "foundation/AppNotification.h"
#include "foundation/WatcherSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/RunningApplications.h"
#include "platform/UserDefaults.h"
#include "settings/FreshSettingsTest.h"
#include "settings/UserDefaultsSettings.h"
#include "support/IdleApplication.h"

namespace {

class UserDefaultsSettingsTest : public FreshSettingsTest {
protected:
    void SetUp() override {
        // The base set-up must run first, so the observer is registered against the fresh store.
        FreshSettingsTest::SetUp();
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(AppNotification::SkipListChangedNotificationName()), [this](const auto&) { ++m_posts; });
    }
    void TearDown() override {
        // Clearing the hook keeps a lambda that captures `this` from outliving the fixture.
        WatcherSettings::setEnableHelperInLoginItemsForTesting(nullptr);
        m_token.reset();
        FreshSettingsTest::TearDown();
    }
    // Another process changing the stored file, which the program then rereads.
    static void changeFromOutside(std::string_view key, platform::PlistValue value) {
        // The write goes to the stored file, not to the in-memory defaults. The synchronize makes
        // the program reread it, as it would after a change by another process.
        stored().setObject(key, std::move(value));
        platform::UserDefaults::standard().synchronize();
    }
    // Records what the settings ask of the helper's login item.
    std::vector<bool>& recordLoginItemSwitches() {
        // Each switch request is appended in call order, and the vector is returned by reference
        // for the test to inspect.
        WatcherSettings::setEnableHelperInLoginItemsForTesting([this](bool enabled) { m_switches.push_back(enabled); });
        return m_switches;
    }
    // Records "HideRecommendationWithType": its "type", or -1 without user information.
    std::vector<int64_t>& recordHideRecommendations() {
        m_hideToken = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(AppNotification::HideRecommendationWithTypeNotificationName()), [this](const auto& n) {
                const int64_t* type = n.template get<int64_t>(kHideRecommendationWithTypeNotificationTypeKey);
                // A post that carries user information must carry the type. Only a post with empty
                // user information may record -1.
                EXPECT_TRUE(n.userInfo.empty() || type);
                m_hides.push_back(type ? *type : -1);
            });
        return m_hides;
    }

    platform::ObserverToken m_token;
    platform::ObserverToken m_hideToken;
    int m_posts = 0;
    std::vector<bool> m_switches;
    std::vector<int64_t> m_hides;
};

}  // namespace

TEST_F(UserDefaultsSettingsTest, DefaultsOfAFreshStore) {
    auto& settings = UserDefaultsSettings::GetInstance();
    EXPECT_FALSE(settings.removeFilesPermanently());
    EXPECT_FALSE(settings.unsafeUninstallMode());
    EXPECT_TRUE(settings.logRemovedFiles());
    EXPECT_EQ(settings.appsSortType(), 2);
    EXPECT_TRUE(settings.oldSkipApplications().empty());
    EXPECT_TRUE(settings.skipLeftoversData().empty());
    EXPECT_FALSE(settings.skipExtensionItemsInfo());
}

TEST_F(UserDefaultsSettingsTest, ReadOnceValuesIgnoreOutsideChangesAndSettersWriteThrough) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject("KEY_logRemovedFiles", platform::PlistValue(false));
    // The text is not a number, so the read-once boolean falls back to its default, false.
    defaults.setObject("KEY_unsafeUninstallMode", platform::PlistValue("YES"));  // a text is no number
    auto& settings = UserDefaultsSettings::GetInstance();
    EXPECT_FALSE(settings.logRemovedFiles());
    EXPECT_FALSE(settings.unsafeUninstallMode());

    defaults.setObject("KEY_logRemovedFiles", platform::PlistValue(true));
    // The setting keeps the value from its first read even after the store changes.
    EXPECT_FALSE(settings.logRemovedFiles());  // read once

    settings.setLogRemovedFiles(true);
    settings.setUnsafeUninstallMode(true);
    EXPECT_TRUE(settings.logRemovedFiles());
    EXPECT_TRUE(settings.unsafeUninstallMode());
    EXPECT_EQ(stored().boolForKey("KEY_unsafeUninstallMode"), true);
    // None of these setters posts the skip-list notification.
    EXPECT_EQ(m_posts, 0);
}

TEST_F(UserDefaultsSettingsTest, SortTypeAcceptsNumbersFromZeroToSix) {
    auto& settings = UserDefaultsSettings::GetInstance();
    auto& defaults = platform::UserDefaults::standard();
    settings.setAppsSortType(5);
    EXPECT_EQ(settings.appsSortType(), 5);
    // 7 is out of range, so the setter stores nothing and the stored 5 stays.
    settings.setAppsSortType(7);
    EXPECT_EQ(stored().integerForKey("KEY_appsSortType_1"), 5);
    // Each case stores a raw value and expects the read result. Only a number in 0..6 is used: 4.0
    // reads as 4 and 0 as 0. Text, -1, 7, 1e300 and NaN all read as the default 2.
    struct Case {
        platform::PlistValue value;
        int32_t expected;
    } cases[] = {{platform::PlistValue(7), 2}, {platform::PlistValue("3"), 2}, {platform::PlistValue(-1), 2},
                 {platform::PlistValue(0), 0}, {platform::PlistValue(4.0), 4}, {platform::PlistValue(1e300), 2},
                 {platform::PlistValue(std::nan("")), 2}};
    for (const auto& c : cases) {
        defaults.setObject("KEY_appsSortType_1", c.value);
        EXPECT_EQ(settings.appsSortType(), c.expected);  // read at every call
    }
}

TEST_F(UserDefaultsSettingsTest, SkipListsAreCachedAndTheirSettersPost) {
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject("KEY_skip_applications", platform::PlistArray{"a"});
    defaults.setObject("KEY_skip_leftovers", platform::PlistValue("not an array"));
    auto& settings = UserDefaultsSettings::GetInstance();
    EXPECT_EQ(settings.oldSkipApplications(), platform::PlistArray{"a"});
    // Erasing removes the stored key but, as checked next, not the cached list.
    settings.eraseOldSkipApplications();
    EXPECT_FALSE(stored().objectForKey("KEY_skip_applications"));
    EXPECT_EQ(settings.oldSkipApplications(), platform::PlistArray{"a"});  // the copy in memory stays

    // A stored value that is not an array reads as an empty list.
    EXPECT_TRUE(settings.skipLeftoversData().empty());
    settings.setSkipLeftoversData(platform::PlistArray{"bi:x"});
    EXPECT_EQ(settings.skipLeftoversData(), platform::PlistArray{"bi:x"});
    EXPECT_EQ(stored().arrayForKey("KEY_skip_leftovers"), platform::PlistArray{"bi:x"});
    settings.setSkipLeftoversData(std::nullopt);
    EXPECT_TRUE(settings.skipLeftoversData().empty());
    EXPECT_FALSE(stored().objectForKey("KEY_skip_leftovers"));

    platform::PlistDict info{{"1la", platform::PlistArray{}}};
    settings.setSkipExtensionItemsInfo(info);
    EXPECT_EQ(settings.skipExtensionItemsInfo(), info);
    settings.setSkipExtensionItemsInfo(std::nullopt);
    EXPECT_FALSE(settings.skipExtensionItemsInfo());
    EXPECT_FALSE(stored().objectForKey("KEY_skip_extensions"));
    // Four posts come from the two skip-leftovers sets and the two extension-info sets. Erasing
    // the old list posted nothing.
    EXPECT_EQ(m_posts, 4);
}

namespace {

using platform::PlistValue;
using Getter = std::function<PlistValue(UserDefaultsSettings&)>;

// One row of the accessor table. `outside` is written through changeFromOutside after the default
// is checked. `cached` says whether the accessor ignores that write.
struct AccessorCase {
    const char* name;
    const char* key;  // nullptr: no key
    Getter get;
    PlistValue defaultValue;
    PlistValue outside;  // stored from outside during the run
    bool cached;
};

// This wraps a member function of any return type into a function returning PlistValue, so rows
// with different types fit one table.
template <class T>
Getter getter(T (UserDefaultsSettings::*get)()) {
    return [get](UserDefaultsSettings& s) { return PlistValue((s.*get)()); };
}

// An absent optional dictionary becomes an empty PlistValue, which compares equal to kNone.
Getter dictionaryGetter() {
    return [](UserDefaultsSettings& s) {
        auto info = s.skipExtensionItemsInfo();
        return info ? PlistValue(*info) : PlistValue();
    };
}

const PlistValue kNone;
const platform::PlistArray kEmpty;
const platform::PlistArray kSomeEntries{PlistValue("bi:com.example.a")};
const platform::PlistDict kSomeInfo{{"1la", platform::PlistArray{}}};

}  // namespace

// Every accessor of the settings on a fresh user defaults: its key and default,
// and whether a change stored from outside during the run is seen (read at
// every call) or not (read once).
TEST_F(UserDefaultsSettingsTest, EveryAccessorHasItsKeyDefaultAndCaching) {
    using S = UserDefaultsSettings;
    // A row with `cached` true is read once and must keep its default after the outside change. A
    // false row must show the new value, except the monitor-trash switch.
    const AccessorCase cases[] = {
        {"appsSortType", "KEY_appsSortType_1", getter(&S::appsSortType), int64_t(2), int64_t(4), false},
        {"extItemsFilterType", "KEY_extItemsFilterType", getter(&S::extItemsFilterType), int64_t(0), int64_t(1),
         false},
        {"showMonitorTrashFolderAlertButton", "KEY_showMonitorTrashFolderAlertButton",
         getter(&S::showMonitorTrashFolderAlertButton), true, false, false},
        {"lastRecommendationTwoDate", "KEY_lastRecommendationTwoDate", getter(&S::lastRecommendationTwoDate),
         int64_t(0), int64_t(1700000000), false},
        {"lastRecommendationThreeDate", "KEY_lastRecommendationThreeDate", getter(&S::lastRecommendationThreeDate),
         int64_t(0), int64_t(1700000001), false},
        {"dontShowAlertForRemoveFromNotification", "KEY_dontShowAlertForRemoveFromNotification",
         getter(&S::dontShowAlertForRemoveFromNotification), false, true, false},
        {"wasConfirmationFinderAlertShown", "KEY_wasConfirmationFinderAlertShown",
         getter(&S::wasConfirmationFinderAlertShown), false, true, false},
        {"dontShowConfirmationFinderAlert", "KEY_dontShowConfirmationFinderAlert",
         getter(&S::dontShowConfirmationFinderAlert), false, true, false},
        {"showRevealInFinderAliasAlert", "showRevealInFinderAliasAlert", getter(&S::showRevealInFinderAliasAlert),
         true, false, false},
        {"showRevealInFinderHiddensAlert", "showRevealInFinderHiddensAlert",
         getter(&S::showRevealInFinderHiddensAlert), true, false, false},
        {"showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert",
         "showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert",
         getter(&S::showOpenPrefPaneInSystemPreferencesGrantAccessWarningAlert), true, false, false},
        {"unsafeUninstallMode", "KEY_unsafeUninstallMode", getter(&S::unsafeUninstallMode), false, true, true},
        {"largeAndOldMinSize", "KEY_largeOldMinSize", getter(&S::largeAndOldMinSize), int64_t(5000000), int64_t(7),
         true},
        {"largeAndOldMinDateInterval", "KEY_largeOldMinDateInterval", getter(&S::largeAndOldMinDateInterval),
         int64_t(2678400), int64_t(7), true},
        {"cleanedFileSize", "KEY_cleanedFileSize", getter(&S::cleanedFileSize), int64_t(0), int64_t(7), true},
        {"oldSkipApplications", "KEY_skip_applications", getter(&S::oldSkipApplications), kEmpty, kSomeEntries,
         true},
        {"skipLeftoversData", "KEY_skip_leftovers", getter(&S::skipLeftoversData), kEmpty, kSomeEntries, true},
        {"skipExtensionItemsInfo", "KEY_skip_extensions", dictionaryGetter(), kNone, kSomeInfo, true},
        {"removeFilesPermanently", "KEY_removeFilesPermanently", getter(&S::removeFilesPermanently), false, true,
         true},
        {"showSuccessfulRemoveWindow", "showSuccessfullRemoveWindow", getter(&S::showSuccessfulRemoveWindow), true,
         false, true},
        {"logRemovedFiles", "KEY_logRemovedFiles", getter(&S::logRemovedFiles), true, false, true},
        {"sendAnonymousData", "KEY_sendAnonymousData", getter(&S::sendAnonymousData), false, true, true},
        {"sendAnonymousDataChangedByUser", "KEY_sendAnonymousDataChangedByUser",
         getter(&S::sendAnonymousDataChangedByUser), false, true, true},
        {"shownCoreExtensions", "KEY_shownCoreExtensions", getter(&S::shownCoreExtensions), false, true, true},
        {"dontShowCoreExtensionsAlertDialog", "KEY_dontShowCoreExtensionsAlertDialog",
         getter(&S::dontShowCoreExtensionsAlertDialog), false, true, true},
        // Read at every call, but on only while the helper runs (none here).
        {"monitorTrashFolder", "KEY_monitorTrashFolder", getter(&S::monitorTrashFolder), false, true, false},
        {"searchFilesInSystemFolders", nullptr,
         [](S& s) { return PlistValue(s.searchFilesInSystemFolders()); }, true, kNone, false},
    };
    auto& settings = UserDefaultsSettings::GetInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading the default runs first, so read-once accessors cache the default before the
        // outside change.
        EXPECT_EQ(c.get(settings), c.defaultValue);
        // The last row has no key and only checks its default.
        if (!c.key) continue;
        // A first read must not write its default back to the store.
        EXPECT_FALSE(stored().objectForKey(c.key)) << "reading stores nothing";
        changeFromOutside(c.key, c.outside);
        // Monitor-trash is read at every call but reads true only while its helper runs, so it
        // keeps its default here.
        const PlistValue expected = c.cached || std::string_view(c.key) == "KEY_monitorTrashFolder" ? c.defaultValue
                                                                                                     : c.outside;
        EXPECT_EQ(c.get(settings), expected);
    }
}

TEST_F(UserDefaultsSettingsTest, ValuesOfAnotherKindReadAsTheDefault) {
    auto& defaults = platform::UserDefaults::standard();
    auto& settings = UserDefaultsSettings::GetInstance();
    // The extensions filter: 0 or 1 only.
    const std::pair<PlistValue, int32_t> filters[] = {
        {int64_t(2), 0}, {int64_t(-1), 0}, {int64_t(1), 1}, {1.0, 1}, {"1", 0}, {platform::PlistArray{}, 0}};
    for (const auto& [value, expected] : filters) {
        defaults.setObject("KEY_extItemsFilterType", value);
        EXPECT_EQ(settings.extItemsFilterType(), expected);
    }
    // The setter does no range check, but the getter still reads 5 as 0.
    settings.setExtItemsFilterType(5);  // stored as it is
    EXPECT_EQ(stored().integerForKey("KEY_extItemsFilterType"), 5);
    EXPECT_EQ(settings.extItemsFilterType(), 0);

    // Read-once numbers count only numbers an unsigned value can be.
    defaults.setObject("KEY_largeOldMinSize", "123");
    defaults.setObject("KEY_largeOldMinDateInterval", int64_t(-5));
    defaults.setObject("KEY_cleanedFileSize", 2.9);
    // Text and negative numbers fall back to their defaults, while 2.9 is cut down to 2.
    EXPECT_EQ(settings.largeAndOldMinSize(), 5000000u);
    EXPECT_EQ(settings.largeAndOldMinDateInterval(), 2678400u);
    EXPECT_EQ(settings.cleanedFileSize(), 2u);

    // Booleans read at every call take texts that read as truth values.
    defaults.setObject("KEY_dontShowConfirmationFinderAlert", "YES");
    defaults.setObject("showRevealInFinderAliasAlert", platform::PlistArray{});
    defaults.setObject("KEY_lastRecommendationTwoDate", "12");
    EXPECT_TRUE(settings.dontShowConfirmationFinderAlert());
    // An empty array is no truth value, so this reads as its default, true.
    EXPECT_TRUE(settings.showRevealInFinderAliasAlert());
    // The date is a number read at every call, and text reads as its default 0.
    EXPECT_EQ(settings.lastRecommendationTwoDate(), 0u);
}

TEST_F(UserDefaultsSettingsTest, SettersStoreAndSynchronize) {
    auto& settings = UserDefaultsSettings::GetInstance();
    settings.setLargeAndOldMinSize(42);
    settings.setCleanedFileSize(UINT64_MAX);  // beyond a stored integer: its largest value
    settings.setRemoveFilesPermanently(true);
    settings.setLastRecommendationThreeDate(1700000000);
    settings.setShowRevealInFinderHiddensAlert(false);
    // This takes one snapshot of the stored file, so every check below sees the same state after
    // all five saves.
    auto later = stored();
    EXPECT_EQ(later.integerForKey("KEY_largeOldMinSize"), 42);
    EXPECT_EQ(later.integerForKey("KEY_cleanedFileSize"), INT64_MAX);
    EXPECT_EQ(later.boolForKey("KEY_removeFilesPermanently"), true);
    EXPECT_EQ(later.integerForKey("KEY_lastRecommendationThreeDate"), 1700000000);
    EXPECT_EQ(later.boolForKey("showRevealInFinderHiddensAlert"), false);
    EXPECT_EQ(settings.largeAndOldMinSize(), 42u);
    EXPECT_TRUE(settings.removeFilesPermanently());
}

TEST_F(UserDefaultsSettingsTest, AnsweringTheUsageQuestionIsRecordedWhateverTheAnswer) {
    auto& settings = UserDefaultsSettings::GetInstance();
    EXPECT_FALSE(settings.sendAnonymousDataChangedByUser());
    settings.setSendAnonymousData(false);
    EXPECT_FALSE(settings.sendAnonymousData());
    // Any answer, including false, sets the "changed by user" mark.
    EXPECT_TRUE(settings.sendAnonymousDataChangedByUser());
    EXPECT_EQ(stored().boolForKey("KEY_sendAnonymousData"), false);
    EXPECT_EQ(stored().boolForKey("KEY_sendAnonymousDataChangedByUser"), true);
}

TEST_F(UserDefaultsSettingsTest, SettersPostWhatTheirListenersWait) {
    auto& hides = recordHideRecommendations();
    int settingsChanges = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::SettingsDidChangeNotificationName()), [&](const auto&) { ++settingsChanges; });
    auto& settings = UserDefaultsSettings::GetInstance();

    // Turning the button off posts nothing. Only turning it back on posts the hide-recommendation
    // notification.
    settings.setShowMonitorTrashFolderAlertButton(false);
    EXPECT_TRUE(hides.empty());
    EXPECT_FALSE(settings.showMonitorTrashFolderAlertButton());
    settings.setShowMonitorTrashFolderAlertButton(true);
    EXPECT_EQ(hides, std::vector<int64_t>{-1});  // without user information

    settings.setShowSuccessfulRemoveWindow(false);
    // Only the successful-remove setter has posted settings-did-change so far.
    EXPECT_EQ(settingsChanges, 1);
    EXPECT_EQ(stored().boolForKey("showSuccessfullRemoveWindow"), false);
    // The usage-data answer, once stored with its "answered" mark.
    token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::SettingsDidChangeNotificationName()), [&](const auto&) {
            ++settingsChanges;
            // Both keys must already be stored when the notification arrives.
            EXPECT_EQ(stored().boolForKey("KEY_sendAnonymousData"), true);
            EXPECT_EQ(stored().boolForKey("KEY_sendAnonymousDataChangedByUser"), true);
        });
    settings.setSendAnonymousData(true);
    EXPECT_EQ(settingsChanges, 2);

    settings.setSkipExtensionItemsInfo(std::nullopt);  // nothing stored: still posts
    // This is the only skip-list post in this test.
    EXPECT_EQ(m_posts, 1);
}

TEST_F(UserDefaultsSettingsTest, SwitchingTrashMonitoringRegistersTheHelperThenStoresThenPosts) {
    auto& switches = recordLoginItemSwitches();
    auto& hides = recordHideRecommendations();
    auto& settings = UserDefaultsSettings::GetInstance();
    // This replaces the hook from recordLoginItemSwitches but records into the same vector. It
    // also checks that the key is not yet stored when the helper is switched.
    WatcherSettings::setEnableHelperInLoginItemsForTesting([&](bool enabled) {
        EXPECT_FALSE(stored().objectForKey("KEY_monitorTrashFolder")) << "the helper is switched before storing";
        switches.push_back(enabled);
    });
    settings.setMonitorTrashFolder(true);
    EXPECT_EQ(switches, std::vector<bool>{true});
    EXPECT_EQ(stored().boolForKey("KEY_monitorTrashFolder"), true);
    // After storing, the notification carries type 0.
    EXPECT_EQ(hides, std::vector<int64_t>{0});
}

TEST_F(UserDefaultsSettingsTest, AtLaunchAStoredSwitchWithoutItsHelperRestartsTheLoginItem) {
    auto& switches = recordLoginItemSwitches();
    auto& settings = UserDefaultsSettings::GetInstance();
    settings.restartMonitorTrashFolderIfNeeded();  // stored NO: nothing
    EXPECT_TRUE(switches.empty());

    changeFromOutside("KEY_monitorTrashFolder", true);
    // The stored YES reads as off because no helper process is running.
    EXPECT_FALSE(settings.monitorTrashFolder());
    settings.restartMonitorTrashFolderIfNeeded();
    // The restart switches the login item off and then on, and leaves the stored YES in place.
    EXPECT_EQ(switches, (std::vector<bool>{false, true}));
    EXPECT_EQ(stored().boolForKey("KEY_monitorTrashFolder"), true);
}

// The switch reads as on only while a process of the helper's bundle runs.
TEST_F(UserDefaultsSettingsTest, TrashMonitoringIsOnWhileTheHelperRuns) {
    const std::string helperID(WatcherSettings::GetInstance().getHelperAppBundleID());
    // This creates an application bundle with the helper's bundle identifier, so launching it
    // counts as the helper running.
    makeIdleApplication(m_root, "/Applications/Helper.app", {helperID, "Helper", std::nullopt});
    auto& switches = recordLoginItemSwitches();
    auto& settings = UserDefaultsSettings::GetInstance();
    changeFromOutside("KEY_monitorTrashFolder", true);
    auto helper = platform::launchApplication("/Applications/Helper.app");
    ASSERT_TRUE(helper.ok());
    EXPECT_TRUE(settings.monitorTrashFolder());
    settings.restartMonitorTrashFolderIfNeeded();
    // While the helper runs, nothing needs restarting.
    EXPECT_TRUE(switches.empty());

    platform::signalProcess(*helper, SIGKILL);
    // The switch reads the running processes, so it turns off only after the killed helper is
    // gone. The test therefore polls instead of checking once.
    EXPECT_TRUE(waitUntil([&] { return !settings.monitorTrashFolder(); }));
}
