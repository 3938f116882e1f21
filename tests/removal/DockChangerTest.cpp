/*
 * Checks how DockChanger reads the Dock's preferences: how one tile's file-data becomes an
 * application path, and how the persistent-apps list becomes a map from bundle identifier to a set
 * of paths. It also checks that a missing, unreadable or wrongly shaped list gives an empty map.
 * Each test resets PathsGenerator before and after, so pathToDockPlist resolves to the home of the
 * TempRoot user appleseed. writeDock builds the plist that buildListOfAppsInDock then reads.
 */
#include <gtest/gtest.h>

#include "SampleTree.h"
#include "foundation/PathsGenerator.h"
#include "platform/PropertyList.h"
#include "removal/DockChanger.h"
#include "support/TempRoot.h"

using namespace platform;

namespace {

class DockChangerTest : public ::testing::Test {
protected:
    void SetUp() override { PathsGenerator::resetForTesting(); }
    void TearDown() override { PathsGenerator::resetForTesting(); }

    // A null type or URL leaves that key out of file-data, so cases can test missing values; a
    // nullopt identifier leaves out bundle-identifier.
    static PlistValue tile(std::optional<std::string> identifier, PlistValue type, PlistValue url) {
        PlistDict fileData;
        if (!type.isNull()) fileData["_CFURLStringType"] = type;
        if (!url.isNull()) fileData["_CFURLString"] = url;
        PlistDict data{{"file-data", PlistValue(fileData)}, {"file-label", PlistValue("x")}};
        if (identifier) data["bundle-identifier"] = PlistValue(*identifier);
        return PlistValue(PlistDict{{"tile-data", PlistValue(data)}, {"tile-type", PlistValue("file-tile")}});
    }

    void writeDock(PlistArray tiles) {
        // The Preferences folder must exist before the Dock plist is written.
        root.mkdir("/Users/appleseed/Library/Preferences");
        ASSERT_TRUE(writePropertyList(DockChanger::GetInstance().pathToDockPlist(),
                                      PlistValue(PlistDict{{"persistent-apps", PlistValue(std::move(tiles))},
                                                           {"tilesize", PlistValue(48)}}))
                        .ok());
    }

    // The user name gives the home /Users/appleseed that the expected paths use.
    TempRoot root{"appleseed"};
};

}  // namespace

TEST_F(DockChangerTest, PathOfATile) {
    struct Case {
        PlistValue type;
        PlistValue url;
        std::optional<std::string> path;
    };
    // Type 15 is parsed as a file URL: percent escapes are decoded to raw bytes, a localhost host
    // is accepted and a trailing slash is dropped except for the root. Type 0 takes the string as
    // a path. Any number equal to 15 counts, but these give no path: a text type, a missing type,
    // another number, a bad escape, a URL with no path, a non-text URL or an empty string.
    const Case cases[] = {
        {15, "file:///Applications/Editor.app/", "/Applications/Editor.app"},
        {15, "file:///Applications/Acme%20Notes.app/", "/Applications/Acme Notes.app"},
        {15, "file://localhost/Applications/Host.app/", "/Applications/Host.app"},
        {15, "file:///Applications/Caf%C3%A9.app", "/Applications/Caf\xC3\xA9.app"},
        {int64_t(15), "file:///", "/"},
        {15.0, "file:///Applications/Real.app/", "/Applications/Real.app"},
        {0, "/Applications/Plain Path.app", "/Applications/Plain Path.app"},
        {15, "not a url", std::nullopt},
        {15, "file:///Applications/Bad%2.app/", std::nullopt},
        {15, "file://", std::nullopt},
        {15, 42, std::nullopt},
        {0, "", std::nullopt},
        {3, "file:///Applications/Editor.app/", std::nullopt},
        {"15", "file:///Applications/Editor.app/", std::nullopt},
        {PlistValue(), "file:///Applications/Editor.app/", std::nullopt},
    };
    for (const auto& c : cases) {
        auto url = c.url.asString() ? *c.url.asString() : std::string("<not a text>");
        EXPECT_EQ(DockChanger::getDockAppPath(tile("id", c.type, c.url)), c.path) << url;
    }
    // A tile that is not a dictionary, or whose tile-data lacks file-data, gives no path.
    EXPECT_EQ(DockChanger::getDockAppPath(PlistValue("not a tile")), std::nullopt);
    EXPECT_EQ(DockChanger::getDockAppPath(PlistValue(PlistDict{{"tile-data", PlistValue(PlistDict{})}})),
              std::nullopt);
}

// Paths are grouped by bundle identifier in sets, so the repeated Editor tile counts once. These
// are left out: tiles with no identifier or an empty one, with no path (type 7), or that are not
// dictionaries.
TEST_F(DockChangerTest, ListOfAppsGroupsPathsByIdentifierAndLeavesOutIncompleteTiles) {
    writeDock({
        tile("com.example.Editor", 15, "file:///Applications/Editor.app/"),
        tile("com.example.Editor", 15, "file:///Users/appleseed/Applications/Editor.app/"),
        tile("com.example.Editor", 15, "file:///Applications/Editor.app/"),
        tile(std::nullopt, 15, "file:///Applications/Anonymous.app/"),
        tile("", 15, "file:///Applications/Empty.app/"),
        tile("org.sample.Player", 7, "file:///Applications/Player.app/"),
        tile("net.acme.Notes", 0, "/Applications/Acme Notes.app"),
        PlistValue("not a tile"),
    });
    auto apps = DockChanger::GetInstance().buildListOfAppsInDock();
    EXPECT_EQ(apps, (std::map<std::string, std::set<std::string>>{
                        {"com.example.Editor",
                         {"/Applications/Editor.app", "/Users/appleseed/Applications/Editor.app"}},
                        {"net.acme.Notes", {"/Applications/Acme Notes.app"}},
                    }));
}

// No file, bytes that are not a plist, and a persistent-apps value that is not a list all give an
// empty map.
TEST_F(DockChangerTest, NoUsableDockListGivesAnEmptyDictionary) {
    EXPECT_TRUE(DockChanger::GetInstance().buildListOfAppsInDock().empty());  // no file
    root.write("/Users/appleseed/Library/Preferences/com.apple.dock.plist", "garbage");
    EXPECT_TRUE(DockChanger::GetInstance().buildListOfAppsInDock().empty());
    ASSERT_TRUE(writePropertyList(DockChanger::GetInstance().pathToDockPlist(),
                                  PlistValue(PlistDict{{"persistent-apps", PlistValue("wrong")}}))
                    .ok());
    EXPECT_TRUE(DockChanger::GetInstance().buildListOfAppsInDock().empty());
}

TEST_F(DockChangerTest, ReadsTheSampleMacsDock) {
    std::string error;
    ASSERT_TRUE(generateSampleMac(root.physical(), {}, &error)) << error;
    // Reset after the sample tree exists, so the Dock plist path is worked out again against it.
    PathsGenerator::resetForTesting();
    EXPECT_EQ(DockChanger::GetInstance().pathToDockPlist(),
              "/Users/appleseed/Library/Preferences/com.apple.dock.plist");
    EXPECT_EQ(DockChanger::GetInstance().buildListOfAppsInDock(),
              (std::map<std::string, std::set<std::string>>{
                  {"com.apple.Safari", {"/Applications/Safari.app"}},
                  {"com.example.Editor", {"/Applications/Editor.app"}},
                  {"net.acme.Notes", {"/Applications/Acme Notes.app"}},
                  {"com.apple.calculator", {"/System/Applications/Calculator.app"}},
              }));
}
