/*
 * Tests SafariPluginScanner against a fake home folder. Enumeration should find each .safariextz
 * archive, including ones in subfolders, and match it to a bundle ID through Extensions.plist. It
 * should also pair it with a cache folder and an icon. Removal by bundle ID should edit that list.
 * The fixture writes the list from (archive, bundle ID) pairs and reads the bundle IDs back in
 * order.
 */
#include <gtest/gtest.h>

#include "ExtTestSupport.h"
#include "extensions/SafariPlugins.h"
#include "leftovers/DepFileItem.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"

namespace {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

class SafariExtensionsTest : public ExtFixture {
protected:
    // The base SetUp runs first because both paths are built from its home.
    void SetUp() override {
        ExtFixture::SetUp();
        extensions = home + "/Library/Safari/Extensions";
        caches = home + "/Library/Caches/com.apple.Safari/Extensions";
    }
    // Makes the Extensions folder and writes one entry per pair, with "Version" 1, replacing any
    // earlier list.
    void writeList(const std::vector<std::pair<std::string, std::string>>& entries) {
        PlistArray installed;
        for (const auto& [archive, bundleId] : entries)
            installed.push_back(PlistValue(PlistDict{{"Archive File Name", PlistValue(archive)},
                                                     {"Bundle Identifier", PlistValue(bundleId)}}));
        root.mkdir(extensions);
        ASSERT_TRUE(platform::writePropertyList(extensions + "/Extensions.plist",
                                                PlistValue(PlistDict{{"Installed Extensions", PlistValue(installed)},
                                                                     {"Version", PlistValue(int64_t(1))}})));
    }
    // Returns an empty vector only when the file does not read as a dictionary. Otherwise it
    // dereferences the array, each entry's dictionary and each bundle ID without checking them.
    std::vector<std::string> listedBundleIds() {
        std::vector<std::string> ids;
        auto dict = platform::readPropertyListDictionary(extensions + "/Extensions.plist");
        if (!dict) return ids;
        for (const auto& e : *platform::plistArray(*dict, "Installed Extensions"))
            ids.push_back(*platform::plistString(*e.asDict(), "Bundle Identifier"));
        return ids;
    }
    std::string extensions;
    std::string caches;
};

TEST_F(SafariExtensionsTest, FindsListedArchivesWithCacheAndIcon) {
    root.write(extensions + "/One.safariextz", "xar");
    root.write(extensions + "/sub/Two.safariextz", "xar");
    root.write(extensions + "/Unlisted.safariextz", "xar");
    root.write(caches + "/One.safariextension/Icon-128.png", "png");
    root.write(caches + "/One.safariextension/Icon-64.png", "png");
    writeList({{"One.safariextz", "com.x.one"}, {"Two.safariextz", "com.x.two"}});

    // Only enumeration is used here, so the scanner is built with two null arguments.
    SafariPluginScanner scanner(nullptr, nullptr);
    std::map<std::string, std::optional<std::string>> ids;
    std::optional<AppIcon> oneIcon;
    std::shared_ptr<DepFileItem> oneCache;
    // The callback fires once per archive. An archive missing from the list gets a nullopt bundle
    // ID, but the icon and cache are taken only for com.x.one.
    scanner.enumerateDirectory(extensions, [&](const std::string& path, const std::optional<AppIcon>& icon,
                                               const std::shared_ptr<DepFileItem>& cache,
                                               const std::optional<std::string>& bundleId) {
        ids[path] = bundleId;
        if (bundleId == "com.x.one") {
            oneIcon = icon;
            oneCache = cache;
        }
    });
    EXPECT_EQ(ids[extensions + "/One.safariextz"], "com.x.one");
    EXPECT_EQ(ids[extensions + "/sub/Two.safariextz"], "com.x.two");
    EXPECT_EQ(ids[extensions + "/Unlisted.safariextz"], std::nullopt);
    ASSERT_TRUE(oneIcon && oneCache);
    // Of the two icons in the cache folder, Icon-64.png is the one chosen.
    EXPECT_EQ(oneIcon->value, caches + "/One.safariextension/Icon-64.png");
    EXPECT_EQ(oneCache->getPath(), caches + "/One.safariextension");
}

TEST_F(SafariExtensionsTest, RemovalTakesOutTheFirstEntryOnly) {
    // com.x.a is listed twice. Removing it drops only the first entry and keeps the order of the
    // rest, and an unknown ID changes nothing.
    writeList({{"A.safariextz", "com.x.a"}, {"B.safariextz", "com.x.b"}, {"A2.safariextz", "com.x.a"}});
    SafariPluginScanner::removeExtensionWithBundleId("com.x.a");
    EXPECT_EQ(listedBundleIds(), (std::vector<std::string>{"com.x.b", "com.x.a"}));
    SafariPluginScanner::removeExtensionWithBundleId("com.x.none");
    EXPECT_EQ(listedBundleIds(), (std::vector<std::string>{"com.x.b", "com.x.a"}));

    // A list without "Installed Extensions", or one that does not read, stays as it is.
    for (std::string text : {std::string("<plist><dict><key>Other</key><true/></dict></plist>"), std::string("junk")}) {
        root.write(extensions + "/Extensions.plist", text);
        SafariPluginScanner::removeExtensionWithBundleId("com.x.b");
        // The file is compared byte for byte, so even rewriting it with the same content would
        // count as a change.
        EXPECT_EQ(*platform::readFile(extensions + "/Extensions.plist"), text);
    }
}

}  // namespace
