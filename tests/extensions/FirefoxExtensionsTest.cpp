/*
 * Tests Firefox add-on support against files written under a temporary home: finding the profile
 * folder from Profiles.ini, turning addons.json into records with their local package, data folder
 * and icon, and the cleaner's editing of addons.json. The fixture points firefox at the Firefox
 * folder in that home and releases the shared cleaner before and after each test, so no instance
 * carries over. storedZip builds small uncompressed ZIP packages, so that icons inside an add-on's
 * own package can be tested.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <zlib.h>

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
        // Records are collected in the order the parser reports them, which the tests index by.
        parseExtensionsInFolder(firefox, [&](const FirefoxAddonRecord& r) { found.push_back(r); });
        return found;
    }
    std::string readAll(const std::string& logical) const {
        // root.phys maps the logical path to its place in the temporary root.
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
        // The expected folder is created before lookup, so a found folder always exists on disk.
        if (c.folder) root.mkdir(firefox + *c.folder);
        auto folder = FirefoxPluginsCleaner::firstProfileFolder(firefox);
        ASSERT_EQ(folder.has_value(), c.folder.has_value()) << c.ini;
        // Every found folder is expected under the Firefox folder, including the absolute-looking
        // "/Users/tester/abs" case.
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
    // Of the seven entries, only "one@x", "remote@x" and "outside@x" survive. The others lack a
    // name, lack an id, are not objects, or have an id that climbs out with "..".
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].extensionId, "one@x");
    EXPECT_EQ(found[0].version, "1.2");
    EXPECT_EQ(found[0].iconPath, profile + "/icons/one.png");
    ASSERT_TRUE(found[0].package && found[0].dataFolder);
    EXPECT_EQ(found[0].package->getPath(), profile + "/extensions/one@x.xpi");
    EXPECT_EQ(found[0].dataFolder->getPath(), profile + "/browser-extension-data/one@x");
    EXPECT_EQ(found[1].extensionId, "remote@x");
    EXPECT_FALSE(found[1].iconPath);
    // With no .xpi under extensions, the record has no package.
    EXPECT_FALSE(found[1].package);  // built in: nothing to list it by
    EXPECT_FALSE(found[2].iconPath);

    // Truncated JSON, a top-level array, and "addons" given as an object all yield no records.
    for (std::string broken : {"{", "[]", R"({"addons": {}})"}) {
        root.write(profile + "/addons.json", broken);
        EXPECT_TRUE(parse().empty());
    }
}

// A ZIP archive of stored members, as an add-on package is.
std::string storedZip(const std::vector<std::pair<std::string, std::string>>& members) {
    // le16 writes the low byte first, as ZIP requires: 20 becomes the bytes 0x14, 0x00.
    auto le16 = [](std::string& out, uint32_t v) { out += char(v & 0xFF), out += char((v >> 8) & 0xFF); };
    auto le32 = [&](std::string& out, uint32_t v) { le16(out, v & 0xFFFF), le16(out, v >> 16); };
    std::string zip, central;
    for (const auto& [name, data] : members) {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
        const uint32_t offset = uint32_t(zip.size());
        // Local file header: the signature, version 20, then zero flags, zero method (stored),
        // zero time and zero date. Because nothing is compressed, the compressed and uncompressed
        // sizes are both data.size().
        le32(zip, 0x04034b50), le16(zip, 20), le16(zip, 0), le16(zip, 0), le16(zip, 0), le16(zip, 0);
        le32(zip, crc), le32(zip, uint32_t(data.size())), le32(zip, uint32_t(data.size()));
        le16(zip, uint32_t(name.size())), le16(zip, 0);
        zip += name + data;
        // The central directory entry repeats the header fields and records offset, where this
        // member's local header starts in zip.
        le32(central, 0x02014b50), le16(central, 20), le16(central, 20), le16(central, 0), le16(central, 0);
        le16(central, 0), le16(central, 0), le32(central, crc), le32(central, uint32_t(data.size()));
        le32(central, uint32_t(data.size())), le16(central, uint32_t(name.size())), le16(central, 0), le16(central, 0);
        le16(central, 0), le16(central, 0), le32(central, 0), le32(central, offset);
        central += name;
    }
    const uint32_t centralOffset = uint32_t(zip.size());
    zip += central;
    // End-of-central-directory record: member counts, the central directory's size, and its offset
    // after all local entries.
    le32(zip, 0x06054b50), le16(zip, 0), le16(zip, 0), le16(zip, uint32_t(members.size()));
    le16(zip, uint32_t(members.size())), le32(zip, uint32_t(central.size())), le32(zip, centralOffset), le16(zip, 0);
    return zip;
}

// Most add-ons name an icon inside their own package: it is shown too.
TEST_F(FirefoxExtensionsTest, AnIconInsideTheAddOnsOwnPackageIsUsed) {
    const std::string profile = firefox + "/Profiles/a.default";
    root.write(firefox + "/Profiles.ini", "Path=Profiles/a.default\n");
    // The icon's file name contains a space, which the addons.json URL encodes as %20.
    root.write(profile + "/extensions/pack@x.xpi",
               storedZip({{"manifest.json", "{}"}, {"icons/icon 48.png", "PNG-BYTES"}}));
    root.write(home + "/Documents/other.xpi", storedZip({{"icons/icon.png", "NOT-OURS"}}));
    const std::string jar = "jar:file://" + profile + "/extensions/pack@x.xpi!/";
    Json addons = Json::array({
        {{"id", "pack@x"}, {"name", "Packed"}, {"icons", {{"48", jar + "icons/icon%2048.png"}}}},
        {{"id", "missing@x"}, {"name", "Missing"}, {"icons", {{"48", jar + "icons/none.png"}}}},
        {{"id", "outside@x"}, {"name", "Outside"},
         {"icons", {{"48", "jar:file://" + home + "/Documents/other.xpi!/icons/icon.png"}}}},
    });
    root.write(profile + "/addons.json", Json{{"addons", addons}}.dump());
    auto found = parse();
    ASSERT_EQ(found.size(), 3u);
    // The icon is read back through the path the record gives, and must hold exactly the member's
    // bytes.
    ASSERT_TRUE(found[0].iconPath);
    auto copied = platform::readFile(*found[0].iconPath);
    ASSERT_TRUE(copied);
    EXPECT_EQ(*copied, "PNG-BYTES");
    // A member missing from the package gives no icon, and a jar URL naming a package outside the
    // profile gives none either.
    EXPECT_FALSE(found[1].iconPath);
    EXPECT_FALSE(found[2].iconPath);
}

TEST_F(FirefoxExtensionsTest, CleanerRemovesTheFirstOfEqualIdentifiersAndWritesEachRemoval) {
    std::string profile = firefox + "/Profiles/a.default";
    root.write(firefox + "/Profiles.ini", "Path=Profiles/a.default\n");
    Json list = {{"schema", 6},
                 {"addons", Json::array({{{"id", "a"}, {"n", 1}}, {{"id", "b"}}, {{"id", "a"}, {"n", 2}}, {{"id", "c"}}})}};
    root.write(profile + "/addons.json", list.dump());
    auto cleaner = FirefoxPluginsCleaner::shared();
    // Only the first "a" is removed; the second, with n 2, stays.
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
    // An id not in the list leaves the file's bytes unchanged.
    EXPECT_EQ(readAll(profile + "/addons.json"), before);
    FirefoxPluginsCleaner::releaseShared();
    // After releaseShared, shared() hands out a new instance instead of the old one.
    EXPECT_NE(FirefoxPluginsCleaner::shared(), cleaner);
}

}  // namespace
