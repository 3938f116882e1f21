#include <gtest/gtest.h>

#include <cmath>

#include "foundation/AppNotification.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"
#include "support/TempRoot.h"

namespace {

class UserDefaultsSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
        m_token = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(AppNotification::SkipListChangedNotificationName()), [this](const auto&) { ++m_posts; });
    }
    void TearDown() override {
        m_token.reset();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    // Another process (or a later launch) reading the stored file.
    static platform::UserDefaults stored() { return platform::UserDefaults(platform::UserDefaults::standard().domain()); }

    TempRoot m_root;
    platform::ObserverToken m_token;
    int m_posts = 0;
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
    defaults.setObject("KEY_unsafeUninstallMode", platform::PlistValue("YES"));  // a text is no number
    auto& settings = UserDefaultsSettings::GetInstance();
    EXPECT_FALSE(settings.logRemovedFiles());
    EXPECT_FALSE(settings.unsafeUninstallMode());

    defaults.setObject("KEY_logRemovedFiles", platform::PlistValue(true));
    EXPECT_FALSE(settings.logRemovedFiles());  // read once

    settings.setLogRemovedFiles(true);
    settings.setUnsafeUninstallMode(true);
    EXPECT_TRUE(settings.logRemovedFiles());
    EXPECT_TRUE(settings.unsafeUninstallMode());
    EXPECT_EQ(stored().boolForKey("KEY_unsafeUninstallMode"), true);
    EXPECT_EQ(m_posts, 0);
}

TEST_F(UserDefaultsSettingsTest, SortTypeAcceptsNumbersFromZeroToSix) {
    auto& settings = UserDefaultsSettings::GetInstance();
    auto& defaults = platform::UserDefaults::standard();
    settings.setAppsSortType(5);
    EXPECT_EQ(settings.appsSortType(), 5);
    settings.setAppsSortType(7);
    EXPECT_EQ(stored().integerForKey("KEY_appsSortType_1"), 5);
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
    settings.eraseOldSkipApplications();
    EXPECT_FALSE(stored().objectForKey("KEY_skip_applications"));
    EXPECT_EQ(settings.oldSkipApplications(), platform::PlistArray{"a"});  // the copy in memory stays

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
    EXPECT_EQ(m_posts, 4);
}
