#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "ExtTestSupport.h"
#include "extensions/FirefoxPlugins.h"
#include "extensions/FirefoxPluginsCleaner.h"
#include "leftovers/DepFileItem.h"
#include "platform/FileManager.h"

namespace {

using Json = nlohmann::ordered_json;

class FirefoxExtensionsTest : public ExtFixture {
protected:
    void SetUp() override {
        ExtFixture::SetUp();
        firefox = home + "/Library/Application Support/Firefox";
        FirefoxPluginsCleaner::releaseShared();
    }
    void TearDown() override {
        FirefoxPluginsCleaner::releaseShared();
        ExtFixture::TearDown();
    }
    std::vector<FirefoxAddonRecord> parse() {
        std::vector<FirefoxAddonRecord> found;
        parseExtensionsInFolder(firefox, [&](const FirefoxAddonRecord& r) { found.push_back(r); });
        return found;
    }
    std::string readAll(const std::string& logical) const {
        std::ifstream in(root.phys(logical), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string firefox;
};

TEST_F(FirefoxExtensionsTest, ProfileFolderComesFromTheFirstPathLine) {
    struct Case {
        std::string ini;
        std::optional<std::string> folder;
    } cases[] = {
        {"[Profile1]\nPath=Profiles/b.other\n[Profile0]\nDefault=1\nPath=Profiles/a.default\n", "/Profiles/b.other"},
        {"[Profile0]\r\nPath=Profiles/win.default\r\n", "/Profiles/win.default"},
        {"Path=/Users/tester/abs\n", "/Users/tester/abs"},
        {"Path=../../..\n", std::nullopt},
        {"Path=Profiles/../../x\n", std::nullopt},
        {"[General]\nStartWithLastProfile=1\n", std::nullopt},
    };
    for (const auto& c : cases) {
        root.write(firefox + "/Profiles.ini", c.ini);
        if (c.folder) root.mkdir(firefox + *c.folder);
        auto folder = FirefoxPluginsCleaner::firstProfileFolder(firefox);
        ASSERT_EQ(folder.has_value(), c.folder.has_value()) << c.ini;
        if (folder) EXPECT_EQ(*folder, firefox + *c.folder);
    }
}

TEST_F(FirefoxExtensionsTest, ListsNamedAddOnsWithLocalFilesOnly) {
    std::string profile = firefox + "/Profiles/a.default";
    root.write(firefox + "/Profiles.ini", "Path=Profiles/a.default\n");
    root.write(profile + "/extensions/one@x.xpi", "zip");
    root.write(profile + "/browser-extension-data/one@x/storage.js", "{}");
    root.write(profile + "/icons/one.png", "png");
    root.write(home + "/Documents/keep.txt", "keep");
    Json addons = Json::array({
        {{"id", "one@x"}, {"name", "One"}, {"version", "1.2"},
         {"icons", {{"32", "file://" + profile + "/icons/one.png"}, {"64", "https://example.com/x.png"}}}},
        {{"id", "noname@x"}, {"version", "1"}},
        {{"id", "../../Documents"}, {"name", "Evil"}},
        {{"id", "remote@x"}, {"name", "Remote"}, {"icons", {{"32", "https://example.com/x.png"}}}},
        {{"id", "outside@x"}, {"name", "Outside"}, {"icons", {{"32", "file://" + home + "/Documents/keep.txt"}}}},
        {{"name", "No id"}},
        "not an object",
    });
    root.write(profile + "/addons.json", Json{{"schema", 6}, {"addons", addons}}.dump());
    auto found = parse();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].extensionId, "one@x");
    EXPECT_EQ(found[0].version, "1.2");
    EXPECT_EQ(found[0].iconPath, profile + "/icons/one.png");
    ASSERT_TRUE(found[0].package && found[0].dataFolder);
    EXPECT_EQ(found[0].package->getPath(), profile + "/extensions/one@x.xpi");
    EXPECT_EQ(found[0].dataFolder->getPath(), profile + "/browser-extension-data/one@x");
    EXPECT_EQ(found[1].extensionId, "remote@x");
    EXPECT_FALSE(found[1].iconPath);
    EXPECT_FALSE(found[1].package);  // built in: nothing to list it by
    EXPECT_FALSE(found[2].iconPath);

    for (std::string broken : {"{", "[]", R"({"addons": {}})"}) {
        root.write(profile + "/addons.json", broken);
        EXPECT_TRUE(parse().empty());
    }
}

TEST_F(FirefoxExtensionsTest, CleanerRemovesTheFirstOfEqualIdentifiersAndWritesEachRemoval) {
    std::string profile = firefox + "/Profiles/a.default";
    root.write(firefox + "/Profiles.ini", "Path=Profiles/a.default\n");
    Json list = {{"schema", 6},
                 {"addons", Json::array({{{"id", "a"}, {"n", 1}}, {{"id", "b"}}, {{"id", "a"}, {"n", 2}}, {{"id", "c"}}})}};
    root.write(profile + "/addons.json", list.dump());
    auto cleaner = FirefoxPluginsCleaner::shared();
    cleaner->removeOccurancesOfAddonWithId("a");
    EXPECT_EQ(Json::parse(readAll(profile + "/addons.json"))["addons"],
              Json::parse(R"([{"id":"b"},{"id":"a","n":2},{"id":"c"}])"));
    // Firefox rewrites the list between two removals: its change stays.
    Json changed = Json::parse(readAll(profile + "/addons.json"));
    changed["addons"].push_back({{"id", "new"}, {"name", "Installed meanwhile"}});
    root.write(profile + "/addons.json", changed.dump());
    cleaner->removeOccurancesOfAddonWithId("c");
    EXPECT_EQ(Json::parse(readAll(profile + "/addons.json"))["addons"],
              Json::parse(R"([{"id":"b"},{"id":"a","n":2},{"id":"new","name":"Installed meanwhile"}])"));
    // An unknown identifier writes nothing.
    std::string before = readAll(profile + "/addons.json");
    cleaner->removeOccurancesOfAddonWithId("zzz");
    EXPECT_EQ(readAll(profile + "/addons.json"), before);
    FirefoxPluginsCleaner::releaseShared();
    EXPECT_NE(FirefoxPluginsCleaner::shared(), cleaner);
}

}  // namespace
