/*
 * Checks bundle detection on a temporary tree: an .app directory counts as an application, while a
 * file inside it or no path at all does not. The parent application of a path is its outermost
 * enclosing .app and never the path itself, and parent bundle lookup also finds .prefPane and
 * .kext bundles.
 */
#include <gtest/gtest.h>

#include "foundation/MacOSVersion.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "support/TempRoot.h"

TEST(ApplicationDirectoryUtils, EnclosingBundles) {
    TempRoot root;
    // The cached OS version is reset before and after, so no value computed elsewhere affects
    // these lookups or leaks out of this test.
    MacOSVersion::resetForTesting();
    root.write("/Applications/Outer.app/Contents/Library/LoginItems/Inner.app/Contents/MacOS/inner");
    root.write("/Applications/Outer.app/Contents/Info.plist");
    root.write("/Applications/Outer.app/file");
    root.write("/Library/PreferencePanes/Pane.prefPane/Contents/MacOS/Pane");

    using U = ApplicationDirectoryUtils;
    EXPECT_TRUE(U::isApplicationAtPath("/Applications/Outer.app"));
    EXPECT_FALSE(U::isApplicationAtPath("/Applications/Outer.app/file"));
    EXPECT_FALSE(U::isApplicationAtPath(std::nullopt));
    EXPECT_EQ(U::parentAppPathForPath("/Applications/Outer.app/Contents"), "/Applications/Outer.app");
    EXPECT_EQ(U::parentAppPathForPath("/Applications/Outer.app/file"), "/Applications/Outer.app");
    // A path that is itself an application has no parent application.
    EXPECT_FALSE(U::parentAppPathForPath("/Applications/Outer.app"));
    // The outermost enclosing application wins.
    EXPECT_EQ(U::parentAppPathForPath("/Applications/Outer.app/Contents/Library/LoginItems/Inner.app"),
              "/Applications/Outer.app");
    EXPECT_EQ(U::parentBundlePathForPath("/Library/PreferencePanes/Pane.prefPane/Contents/MacOS/Pane"),
              "/Library/PreferencePanes/Pane.prefPane");
    EXPECT_EQ(parentBundlePath("/Library/Extensions/X.kext/Contents"), "/Library/Extensions/X.kext");
    EXPECT_FALSE(U::parentBundlePathForPath("/Users/tester/Documents/a.txt"));
    MacOSVersion::resetForTesting();
}
