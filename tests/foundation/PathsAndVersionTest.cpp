/*
 * Tests PathsGenerator, AppGroupManager, MacOSVersion and the bundle-property helpers against a
 * TempRoot whose files and user the code under test sees. PathsGenerator and MacOSVersion are
 * singletons that keep values between calls. Fresh therefore resets both when it starts and when
 * it ends, and also clears the test main bundle when it ends. writePlist creates the parent folder
 * before writing a property list at a path inside the root.
 */
#include <gtest/gtest.h>

#include "foundation/AppGroupManager.h"
#include "foundation/BundleProperties.h"
#include "foundation/MacOSVersion.h"
#include "foundation/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/PropertyList.h"
#include "support/TempRoot.h"

namespace {

// A failed ASSERT_TRUE here only returns from this helper; the calling test goes on.
void writePlist(const TempRoot& root, const std::string& logical, const platform::PlistDict& dict) {
    root.mkdir(platform::deletingLastPathComponent(logical));
    ASSERT_TRUE(platform::writePropertyList(logical, dict).ok());
}

struct Fresh {
    Fresh() {
        PathsGenerator::resetForTesting();
        MacOSVersion::resetForTesting();
    }
    ~Fresh() {
        PathsGenerator::resetForTesting();
        MacOSVersion::resetForTesting();
        platform::Bundle::setMainBundleForTesting(nullptr);
    }
};

}  // namespace

// The home folder is /Users/<root user>, and the other folders are built under it.
TEST(PathsGenerator, FoldersComeFromTheUserDatabase) {
    TempRoot root("appleseed");
    Fresh fresh;
    auto& paths = PathsGenerator::GetInstance();
    EXPECT_EQ(paths.userName(), "appleseed");
    EXPECT_EQ(paths.getHomeDirectory(), "/Users/appleseed");
    EXPECT_EQ(paths.buildTrashDirectory(), "/Users/appleseed/.Trash");
    EXPECT_EQ(paths.buildUserApplicationsDirectory(), "/Users/appleseed/Applications");
    EXPECT_EQ(paths.buildUserLibraryDirectory(), "/Users/appleseed/Library");
    EXPECT_EQ(paths.buildUserApplicationSupportDirectory(), "/Users/appleseed/Library/Application Support");
    EXPECT_EQ(paths.buildUserPreferencePanesDirectory(), "/Users/appleseed/Library/PreferencePanes");
    EXPECT_EQ(paths.buildUserDownloadsDirectory(), "/Users/appleseed/Downloads");

    // Only a "~/" prefix is expanded. A bare "~" and "~other" are returned unchanged.
    EXPECT_EQ(paths.expandTildeInPath("~/Library/Caches"), "/Users/appleseed/Library/Caches");
    EXPECT_EQ(paths.expandTildeInPath("~"), "~");
    EXPECT_EQ(paths.expandTildeInPath("~other/Library"), "~other/Library");

    // Only entries inside the trash count. The trash folder itself and a sibling whose name merely
    // starts with the same text do not.
    EXPECT_FALSE(paths.pathInTrash(std::nullopt));
    EXPECT_FALSE(paths.pathInTrash("/Users/appleseed/.Trash"));
    EXPECT_TRUE(paths.pathInTrash("/Users/appleseed/.Trash/Editor.app"));
    EXPECT_FALSE(paths.pathInTrash("/Users/appleseed/.Trashes/Editor.app"));
}

// The folders are the tree's: a new root (whose user has another home) is
// followed without any reset.
TEST(PathsGenerator, TheFoldersFollowAChangeOfRoot) {
    // The first user comes back in the third pass, so the values are worked out again each time
    // rather than kept from the first root.
    for (const char* user : {"tester", "bench", "tester"}) {
        TempRoot root(user);
        const std::string home = std::string("/Users/") + user;
        EXPECT_EQ(PathsGenerator::GetInstance().getHomeDirectory(), home);
        EXPECT_EQ(PathsGenerator::GetInstance().buildTrashDirectory(), home + "/.Trash");
    }
}

TEST(PathsGenerator, DataFolderNeedsTheMainBundleIdentifier) {
    TempRoot root;
    Fresh fresh;
    auto& paths = PathsGenerator::GetInstance();
    // Clearing first drops any main bundle left from before.
    platform::Bundle::setMainBundleForTesting(nullptr);
    writePlist(root, "/Applications/NoId.app/Contents/Info.plist", {{"CFBundleName", "NoId"}});
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Applications/NoId.app"));
    // Without CFBundleIdentifier there is no data folder, and so no subfolder either.
    EXPECT_FALSE(paths.buildApplicationFolderPathInApplicationSupport());
    EXPECT_FALSE(paths.buildFolderInApplicationSupportWithName("Removed"));

    writePlist(root, "/Applications/Brisqo Pro.app/Contents/Info.plist",
               {{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}});
    platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
    const std::string data = "/Users/tester/Library/Application Support/com.quorvel.Brisqo-Pro";
    EXPECT_EQ(paths.buildApplicationFolderPathInApplicationSupport(), data);
    EXPECT_FALSE(platform::fileExists(data));  // not created by asking
    // Asking for a named subfolder creates it, together with the data folder above it.
    EXPECT_EQ(paths.buildFolderInApplicationSupportWithName("Removed"), data + "/Removed");
    EXPECT_TRUE(platform::isDirectory(data + "/Removed"));
}

TEST(PathsGenerator, GroupTemporaryFolder) {
    TempRoot root;
    Fresh fresh;
    // The group temporary folder lies under the user's Group Containers folder and ends in Temp.
    EXPECT_EQ(AppGroupManager::GetInstance().getTemporaryDirectory(),
              "/Users/tester/Library/Group Containers/K7QX2M9RTA.quorvel.BrisqoPro/Temp");
}

// The flags choose the comparison. With neither flag the versions must be equal. orLower checks
// running <= given, and orHigher checks running >= given. Parts are compared as numbers, and a
// missing part counts as lower: 10.13.6 >= 10.13 holds, while 10.13.6 <= 10.13 does not.
TEST(MacOSVersion, FlagsAndComparison) {
    TempRoot root;
    Fresh fresh;
    writePlist(root, "/System/Library/CoreServices/SystemVersion.plist", {{"ProductVersion", "10.13.6"}});
    auto& v = MacOSVersion::GetInstance();
    EXPECT_EQ(v.version(), "10.13.6");
    EXPECT_TRUE(v.is_10_9_orHigher());
    EXPECT_TRUE(v.is_10_10_orHigher());
    EXPECT_TRUE(v.is_10_12_orHigher());
    EXPECT_FALSE(v.is_10_14_orHigher());
    struct Case {
        const char* version;
        bool orLower, orHigher, expected;
    } cases[] = {
        {"10.13.6", false, false, true}, {"10.13", true, false, false}, {"10.13", false, true, true},
        {"10.14", true, false, true},    {"10.9", false, true, true},   {"10.10", false, true, true},
        {"10.13.7", false, true, false}, {"11", true, true, true},
    };
    // The "10.9" and "10.10" cases hold only under numeric comparison, since as strings both sort
    // after "10.13". With no version given and neither flag set, the answer is true.
    for (const auto& c : cases)
        EXPECT_EQ(v.isMacOSHasVersionOrLowerOrHigher(c.version, c.orLower, c.orHigher), c.expected)
            << c.version << " " << c.orLower << c.orHigher;
    EXPECT_TRUE(v.isMacOSHasVersionOrLowerOrHigher(std::nullopt, false, false));
}

// A plist that cannot be read leaves version() empty. Every flag and comparison then answers true,
// even an exact match with "99".
TEST(MacOSVersion, UnreadableVersionActsAsNewest) {
    TempRoot root;
    Fresh fresh;
    root.write("/System/Library/CoreServices/SystemVersion.plist", "not a plist");
    auto& v = MacOSVersion::GetInstance();
    EXPECT_FALSE(v.version());
    EXPECT_TRUE(v.is_10_14_orHigher());
    EXPECT_TRUE(v.isMacOSHasVersionOrLowerOrHigher("99", false, false));
}

// The name gets " v<release> (<build>)". The build is left out when it equals the release, and
// with no release only the name is shown.
TEST(BundleProperties, VersionsAndIcons) {
    TempRoot root;
    struct Case {
        const char* release;
        const char* build;
        const char* expected;
    } cases[] = {{"2.1", "215", "Editor v2.1 (215)"}, {"2.1", "2.1", "Editor v2.1"}, {nullptr, "215", "Editor"}};
    int n = 0;
    for (const auto& c : cases) {
        platform::PlistDict info{{"CFBundleName", "Editor"}};
        if (c.release) info["CFBundleShortVersionString"] = c.release;
        if (c.build) info["CFBundleVersion"] = c.build;
        // Each case gets its own bundle path.
        std::string path = "/Applications/E" + std::to_string(n++) + ".app";
        writePlist(root, path + "/Contents/Info.plist", info);
        auto bundle = applicationBundleAtPath(path);
        ASSERT_TRUE(bundle);
        EXPECT_EQ(appNameWithReleaseAndBuildNumber(*bundle), c.expected);
    }

    // NSPrefPaneIconFile names a file that does not exist, so the CFBundleIconFile name is used
    // instead, with .icns added, inside Resources.
    writePlist(root, "/Library/PreferencePanes/P.prefPane/Contents/Info.plist",
               {{"NSPrefPaneIconFile", "missing.png"}, {"CFBundleIconFile", "PaneIcon"}});
    root.write("/Library/PreferencePanes/P.prefPane/Contents/Resources/PaneIcon.icns", "icon");
    auto pane = applicationBundleAtPath("/Library/PreferencePanes/P.prefPane");
    ASSERT_TRUE(pane);
    EXPECT_EQ(preferencesPaneIconPath(*pane), "/Library/PreferencePanes/P.prefPane/Contents/Resources/PaneIcon.icns");

    // "Icon.tiff" does not exist and is not swapped for the Icon.icns that does, so no path is
    // returned.
    writePlist(root, "/Library/PreferencePanes/Q.prefPane/Contents/Info.plist", {{"CFBundleIconFile", "Icon.tiff"}});
    root.write("/Library/PreferencePanes/Q.prefPane/Contents/Resources/Icon.icns", "icon");
    EXPECT_FALSE(preferencesPaneIconPath(*applicationBundleAtPath("/Library/PreferencePanes/Q.prefPane")));

    // A folder with no Info.plist is not taken as a bundle.
    root.mkdir("/Applications/Bare.app/Contents");
    EXPECT_FALSE(applicationBundleAtPath("/Applications/Bare.app"));
}
