#include <gtest/gtest.h>

#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/ScanLocationManager.h"
#include "support/TempRoot.h"

namespace {

struct Fresh {
    Fresh() { reset(); }
    ~Fresh() { reset(); }
    static void reset() {
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        ScanLocationManager::resetForTesting();
        DiskAccessRestoreManager::resetForTesting();
    }
};

}  // namespace

TEST(ScanLocationManager, DefaultsUnlessAListOfTextsIsStored) {
    TempRoot root("u");
    Fresh fresh;
    const std::vector<std::string> defaults{"/Applications", "/Users/u/Applications"};
    struct Case {
        std::optional<platform::PlistValue> stored;
        std::vector<std::string> expected;
    } cases[] = {
        {std::nullopt, defaults},
        {platform::PlistArray{}, defaults},
        {platform::PlistArray{"/Applications", platform::PlistValue(3)}, defaults},
        {platform::PlistArray{"/Applications", "/Volumes/Apps"}, {"/Applications", "/Volumes/Apps"}},
        // A relative folder would be read from the working folder, outside the Mac.
        {platform::PlistArray{"../outside", "/Volumes//Apps/"}, {"/Volumes/Apps"}},
        {platform::PlistArray{"../outside", "Applications"}, defaults},
    };
    for (const auto& c : cases) {
        ScanLocationManager::resetForTesting();
        if (c.stored) platform::UserDefaults::standard().setObject("additionalApplicationScanFolders", *c.stored);
        EXPECT_EQ(ScanLocationManager::shared().getLocations(), c.expected);
    }
    ScanLocationManager::resetForTesting();
    platform::UserDefaults::standard().removeObject("additionalApplicationScanFolders");
    (void)ScanLocationManager::shared().getLocations();
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("additionalApplicationScanFolders"));  // nothing stored
}

TEST(ScanLocationManager, ContainmentAndDefaultPaths) {
    TempRoot root("u");
    Fresh fresh;
    auto& locations = ScanLocationManager::shared();
    EXPECT_FALSE(locations.containsPath("/Applications"));
    EXPECT_TRUE(locations.containsPath("/Applications/Utilities/X.app"));
    EXPECT_FALSE(locations.containsPath("/ApplicationsOld/X.app"));
    EXPECT_TRUE(locations.containsPath("/Users/u/Applications/Y.app"));
    EXPECT_FALSE(locations.isDefaultPath("/Applications"));
    EXPECT_FALSE(locations.isDefaultPath("/Users/u/Applications"));
    EXPECT_TRUE(locations.isDefaultPath("/Volumes/Apps"));
}

TEST(DiskAccessRestoreManager, CachedHomeAnswerAndAccessChangeOnTheMainQueue) {
    Fresh fresh;
    auto& access = DiskAccessRestoreManager::GetInstance();
    EXPECT_TRUE(access.isApplicationsFolderAccessible());
    EXPECT_TRUE(access.isPathAccessible("/does/not/exist"));
    EXPECT_FALSE(access.isUserFolderAccessibleCachedValue());
    int told = 0;
    access.setUserFolderAccessChangedHandler([&] { ++told; });
    access.updateIsUserFolderAccessibleCachedValue();
    EXPECT_TRUE(access.isUserFolderAccessibleCachedValue());
    EXPECT_EQ(told, 0);  // queued, not told inline
    platform::drainMainQueue();
    EXPECT_EQ(told, 1);
}
