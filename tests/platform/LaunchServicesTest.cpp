/*
 * Tests lookups in the LaunchServices database: finding every application path for a bundle
 * identifier, and finding the bundles an application carries. Each test writes minimal Info.plist
 * bundles into its TempRoot tree through the fixture's app helper. Removals are seen at once, but
 * new or changed bundles are seen only after invalidateLaunchServicesDatabase. Invalidating at
 * both set-up and tear-down keeps one test's registrations from reaching another.
 */
#include <gtest/gtest.h>

#include "platform/FileManager.h"
#include "platform/LaunchServices.h"
#include "platform/MetadataQuery.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

class LaunchServicesTest : public ::testing::Test {
protected:
    void SetUp() override { invalidateLaunchServicesDatabase(); }
    void TearDown() override { invalidateLaunchServicesDatabase(); }

    // Writes a plist holding only CFBundleIdentifier, under path/Contents, inside the fixture's
    // tree.
    void app(const std::string& path, const std::string& identifier) {
        root.write(path + "/Contents/Info.plist",
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                   "<key>CFBundleIdentifier</key><string>" +
                       identifier + "</string></dict></plist>\n");
    }

    // Every bundle the helper writes lands in this tree.
    TempRoot root;
};

}  // namespace

// "com.example.EDITOR" finds both "com.example.Editor" copies and "COM.EXAMPLE.editor". The helper
// nested in Other.app is found as well, and the expected paths are listed sorted.
TEST_F(LaunchServicesTest, FindsEveryCopyOfAnIdentifierWithoutRegardToCase) {
    app("/Applications/Editor.app", "com.example.Editor");
    app("/Users/tester/Applications/Editor Old.app", "COM.EXAMPLE.editor");
    app("/Applications/Other.app", "com.example.Other");
    app("/Applications/Other.app/Contents/Library/LoginItems/EditorHelper.app", "com.example.Editor");

    // A login item an application carries is registered with it.
    EXPECT_EQ(applicationURLsForBundleIdentifier("com.example.EDITOR"),
              (std::vector<std::string>{"/Applications/Editor.app",
                                        "/Applications/Other.app/Contents/Library/LoginItems/EditorHelper.app",
                                        "/Users/tester/Applications/Editor Old.app"}));
    EXPECT_EQ(applicationURLsForBundleIdentifier("com.example.Other"),
              (std::vector<std::string>{"/Applications/Other.app"}));
    EXPECT_TRUE(applicationURLsForBundleIdentifier("com.example.Unknown").empty());
    // An empty identifier finds nothing.
    EXPECT_TRUE(applicationURLsForBundleIdentifier("").empty());
}

TEST_F(LaunchServicesTest, KnowsWhatIsGoneAtOnceAndWhatIsNewAfterInvalidation) {
    app("/Applications/Editor.app", "com.example.Editor");
    app("/Applications/Player.app", "org.sample.Player");
    // This first lookup registers the bundles as they stand before the changes below.
    ASSERT_EQ(applicationURLsForBundleIdentifier("com.example.Editor").size(), 1u);

    ASSERT_TRUE(removeItem("/Applications/Editor.app").ok());
    // Rewriting Player.app changes its identifier, but the database still holds the old entry
    // until invalidation.
    app("/Applications/Player.app", "org.sample.Renamed");  // the identifier changed
    app("/Applications/New.app", "com.example.New");
    EXPECT_TRUE(applicationURLsForBundleIdentifier("com.example.Editor").empty());
    // The old identifier already finds nothing, yet the new one is found only after invalidation.
    EXPECT_TRUE(applicationURLsForBundleIdentifier("org.sample.Player").empty());
    EXPECT_TRUE(applicationURLsForBundleIdentifier("com.example.New").empty());  // not registered yet

    invalidateLaunchServicesDatabase();
    EXPECT_EQ(applicationURLsForBundleIdentifier("com.example.New"),
              (std::vector<std::string>{"/Applications/New.app"}));
    EXPECT_EQ(applicationURLsForBundleIdentifier("org.sample.Renamed"),
              (std::vector<std::string>{"/Applications/Player.app"}));
}

TEST_F(LaunchServicesTest, KnowsTheBundlesEachApplicationCarriesByTheirPlaceInsideIt) {
    // Each bundle written below lies at one of the places inside an application where carried
    // bundles are registered.
    const std::string outer = "/Applications/Docker.app";
    app(outer, "com.docker.docker");
    // One of each kind a real application carries, and one nested in a nested one.
    const std::vector<std::pair<std::string, std::string>> nested = {
        {outer + "/Contents/Frameworks/Kit.framework/Versions/A/Helpers/Kit Helper.app", "org.kit.helper"},
        {outer + "/Contents/Library/LoginItems/Launcher.app", "com.docker.launcher"},
        {outer + "/Contents/MacOS/Docker Desktop.app", "com.electron.dockerdesktop"},
        {outer + "/Contents/MacOS/Docker Desktop.app/Contents/PlugIns/Share.appex", "com.electron.share"},
        {outer + "/Contents/PlugIns/Finder Sync.appex", "com.docker.findersync"},
        {outer + "/Contents/XPCServices/Agent.xpc", "com.docker.agent"},
    };
    for (const auto& [path, identifier] : nested) app(path, identifier);
    // Docs.bundle, with an empty plist under Resources, is not in the expected nested list.
    root.write(outer + "/Contents/Resources/Docs.bundle/Contents/Info.plist", "");  // no kind that is registered
    // Deeper than a bundle's registered places reach (an SDK's contents).
    app(outer + "/Contents/Developer/Platforms/A.platform/Developer/SDKs/A.sdk/Tool.app", "com.docker.sdktool");
    // If this link were followed, Kit Helper.app would be found a second time under Helpers.
    root.symlink(outer + "/Contents/Frameworks/Kit.framework/Helpers", "Versions/A/Helpers");  // not followed
    app("/Applications/Plain.app", "com.example.plain");

    for (const auto& [path, identifier] : nested)
        EXPECT_EQ(applicationURLsForBundleIdentifier(identifier), std::vector<std::string>{path}) << identifier;
    EXPECT_TRUE(applicationURLsForBundleIdentifier("com.docker.sdktool").empty());
    std::vector<std::string> expected;
    for (const auto& [path, identifier] : nested) expected.push_back(path);
    // The expected list keeps the order of nested, which is sorted by path, and leaves out both
    // the SDK tool and Docs.bundle.
    EXPECT_EQ(bundlesNestedInApplication(outer), expected);
    EXPECT_TRUE(bundlesNestedInApplication("/Applications/Plain.app").empty());
    EXPECT_TRUE(bundlesNestedInApplication("/Applications/Unknown.app").empty());

    // The name search of the index never reports them as applications.
    std::vector<std::string> indexed;
    // Only the two top-level applications are reported; none of the nested bundles appear.
    indexApplicationBundles({}, [&](MetadataItem item) { indexed.push_back(item.path); }, nullptr, false);
    EXPECT_EQ(indexed, (std::vector<std::string>{outer, "/Applications/Plain.app"}));

    // One gone since is left out.
    ASSERT_TRUE(removeItem(outer + "/Contents/XPCServices/Agent.xpc").ok());
    EXPECT_TRUE(applicationURLsForBundleIdentifier("com.docker.agent").empty());
    // Agent.xpc is the last entry of nested, so dropping the back of the list removes exactly it.
    expected.pop_back();
    EXPECT_EQ(bundlesNestedInApplication(outer), expected);
}
