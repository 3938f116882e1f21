/*
 * Tests the browser-extension pieces one at a time against files written under the fixture root.
 * V8Scanner's manifest rules for icons and names are checked first, then profile scans with their
 * app shims, and the rejection of names, links and documents that point outside the browsers'
 * data. ChromePluginsCleaner and OperaPluginsCleaner are checked on their preference files, and
 * BrowsersInfo on its answers and its life past exit handlers. Last come full removals of scanned
 * items, which must leave everything outside the browsers' folders as it was. V8Cleaner's shared
 * fields are reset around each test because the cleaners keep state between calls.
 */
#include <cstdio>
#include <cstdlib>
#include <map>

#include <gtest/gtest.h>

#include "ExtTestSupport.h"
#include "extensions/BrowserFiles.h"
#include "extensions/BrowserPluginExtItem.h"
#include "extensions/BrowserPluginScanners.h"
#include "extensions/BrowserPluginsExtGroup.h"
#include "extensions/BrowsersInfo.h"
#include "extensions/V8Cleaner.h"
#include "extensions/V8Scanner.h"
#include "leftovers/DepFileItem.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/PropertyList.h"

namespace {

using Json = nlohmann::ordered_json;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

// Identifiers of 32 copies of one letter. The scanners accept names of this shape as extension
// folders, which "notanid" and "notanidentifier" are not.
const std::string kIdA(32, 'a');
const std::string kIdB(32, 'b');
const std::string kIdC(32, 'c');

// chrome and opera hold logical paths, set in SetUp, to each browser's data folder under the
// fixture home.
class BrowserExtensionsTest : public ExtFixture {
protected:
    void SetUp() override {
        ExtFixture::SetUp();
        chrome = home + "/Library/Application Support/Google/Chrome";
        opera = home + "/Library/Application Support/com.operasoftware.Opera";
        V8Cleaner::shared().resetFields();
    }
    void TearDown() override {
        V8Cleaner::shared().resetFields();
        ExtFixture::TearDown();
    }
    // Writes {"profile": {"info_cache": {name: {}}}}. ChromeExtensionsUtils::getProfiles takes the
    // profile names from the keys of that object.
    void writeLocalState(const std::vector<std::string>& profiles) {
        Json cache = Json::object();
        for (const auto& p : profiles) cache[p] = Json::object();
        root.write(chrome + "/Local State", Json{{"profile", {{"info_cache", cache}}}}.dump());
    }
    // An extension folder with a manifest, in a profile folder.
    void writeExtension(const std::string& profileFolder, const std::string& id, const Json& manifest,
                        const std::string& version = "1.0_0") {
        root.write(profileFolder + "/Extensions/" + id + "/" + version + "/manifest.json", manifest.dump());
    }
    // Keeps every result in the order the scanner hands it to the callback.
    std::vector<V8ScanResultExtras> scan(V8Scanner& scanner) {
        std::vector<V8ScanResultExtras> found;
        scanner.scanWithActionOnFoundItem([&](const V8ScanResultExtras& e) { found.push_back(e); });
        return found;
    }
    // The arguments are the profile folder, the shim apps folder, the profile's Extensions folder
    // and Chrome's data folder. Setting the profile name makes each result carry it.
    V8Scanner chromeScanner(const std::string& profile) {
        std::string folder = chrome + "/" + profile;
        V8Scanner scanner(folder, home + "/Applications/Chrome Apps.localized", folder + "/Extensions", chrome);
        scanner.setChromeProfileName(profile);
        return scanner;
    }
    std::string chrome;
    std::string opera;
};

// Json is ordered_json, so the icon keys keep the order each case lists them in. The first key
// above 100 wins, for example "128" in {"16", "128", "48"} and "256" in {"256", "128"}. With none
// above 100 the largest wins, so {"16", "48"} gives "48". A key that is not a number is skipped,
// so {"x", "32"} gives "32".
TEST_F(BrowserExtensionsTest, ManifestIconRuleTakesFirstAboveHundredElseLargest) {
    struct Case {
        std::vector<std::string> keys;
        std::string expected;
    } cases[] = {
        {{"16", "48", "128"}, "128"},
        {{"16", "128", "48"}, "128"},
        {{"16", "48"}, "48"},
        {{"256", "128"}, "256"},
        {{"x", "32"}, "32"},
    };
    std::string version = home + "/v";
    for (const auto& c : cases) {
        Json icons = Json::object();
        for (const auto& k : c.keys) {
            icons[k] = "icon" + k + ".png";
            // Each icon file is written into the version folder, because an icon whose file is
            // missing is not returned.
            root.write(version + "/icon" + k + ".png", "png");
        }
        auto icon = V8Scanner::getIconFromItems(Json{{"icons", icons}}, version);
        ASSERT_TRUE(icon) << c.expected;
        EXPECT_EQ(icon->value, version + "/icon" + c.expected + ".png");
    }
    // Outside the version folder, or missing: no icon.
    root.write(home + "/x.png", "png");
    // "../x.png" names a file that exists but lies outside the version folder. "../../../etc/x"
    // climbs further out, and "none.png" is missing. All three give no icon.
    EXPECT_FALSE(V8Scanner::getIconFromItems(Json{{"icons", {{"128", "../x.png"}}}}, version));
    EXPECT_FALSE(V8Scanner::getIconFromItems(Json{{"icons", {{"128", "../../../etc/x"}}}}, version));
    EXPECT_FALSE(V8Scanner::getIconFromItems(Json{{"icons", {{"128", "none.png"}}}}, version));
}

// The messages file has the key "extname" while one manifest asks for "__MSG_extName__" and gets
// "Lower", so the lookup ignores case. Failures all give "Broken Extension": a message that is not
// a string, no default_locale, a locale that climbs out with "../", a missing key and a name that
// is not text.
TEST_F(BrowserExtensionsTest, ManifestNameResolvesMessagesOfTheDefaultLocale) {
    std::string version = home + "/v";
    root.write(version + "/_locales/en/messages.json",
               R"({"extname": {"message": "Lower"}, "appName": {"message": "App"}, "bad": {"message": 3}})");
    struct Case {
        Json manifest;
        std::string expected;
    } cases[] = {
        {Json{{"name", "Plain"}}, "Plain"},
        {Json{{"name", "__MSG_appName__"}, {"default_locale", "en"}}, "App"},
        {Json{{"name", "__MSG_extName__"}, {"default_locale", "en"}}, "Lower"},
        {Json{{"name", "__MSG_missing__"}, {"default_locale", "en"}}, "Broken Extension"},
        {Json{{"name", "__MSG_bad__"}, {"default_locale", "en"}}, "Broken Extension"},
        {Json{{"name", "__MSG_appName__"}}, "Broken Extension"},
        {Json{{"name", "__MSG_appName__"}, {"default_locale", "../en"}}, "Broken Extension"},
        {Json{{"name", 5}}, "Broken Extension"},
    };
    // The manifest is streamed after a failure, so the failing case can be seen.
    for (const auto& c : cases) EXPECT_EQ(V8Scanner::getNameForItems(c.manifest, version), c.expected) << c.manifest;
}

// Only kIdA is a complete extension, with two extra data folders. kIdB has no version folder, kIdC
// holds only .DS_Store and "notanid" is not an identifier, so none of the three gives a result. Of
// the three shims, the one for "Default" belongs to another profile and is ignored.
TEST_F(BrowserExtensionsTest, ChromeProfileScanFindsExtensionsAndShims) {
    std::string profile = chrome + "/Profile 1";
    writeExtension(profile, kIdA, Json{{"name", "Notes"}, {"version", "2.1"}});
    root.write(profile + "/Local Extension Settings/" + kIdA + "/000.log", "x");
    root.write(profile + "/IndexedDB/chrome-extension_" + kIdA + "_0.indexeddb.leveldb/CURRENT", "x");
    root.mkdir(profile + "/Extensions/" + kIdB);                      // no version folder
    root.write(profile + "/Extensions/" + kIdC + "/.DS_Store", "");  // only .DS_Store
    root.mkdir(profile + "/Extensions/notanid");
    std::string apps = home + "/Applications/Chrome Apps.localized";
    const std::string shimOnly(32, 'd'), shimWithFolder(32, 'e');
    root.mkdir(apps + "/Profile 1 " + shimOnly + ".app/Contents");
    root.mkdir(apps + "/Profile 1 " + shimWithFolder + ".app/Contents");
    root.mkdir(apps + "/Default " + std::string(32, 'f') + ".app/Contents");
    writeExtension(profile, shimWithFolder, Json{{"name", "Docs"}});

    auto scanner = chromeScanner("Profile 1");
    auto found = scan(scanner);
    // Three results come back. Both shims come before the extension folders.
    ASSERT_EQ(found.size(), 3u);
    // The shim without an extension folder: an application with the shim as its only file.
    EXPECT_EQ(found[0].extensionId, shimOnly);
    EXPECT_EQ(found[0].name, "Profile 1 " + shimOnly);
    ASSERT_EQ(found[0].dependencies.size(), 1u);
    // A shim without an extension folder is reported named after its bundle, with the .app bundle
    // as its one dependency.
    EXPECT_EQ(found[0].dependencies[0]->getPath(), apps + "/Profile 1 " + shimOnly + ".app");
    // The shim with a folder: once, from the folder, the shim not among its files.
    EXPECT_EQ(found[1].extensionId, shimWithFolder);
    EXPECT_EQ(found[1].name, "Docs");
    for (const auto& dep : found[1].dependencies) EXPECT_EQ(dep->getPath().find(".app"), std::string::npos);
    EXPECT_EQ(found[2].extensionId, kIdA);
    EXPECT_EQ(found[2].name, "Notes");
    EXPECT_EQ(found[2].version, "2.1");
    EXPECT_EQ(found[2].chromeProfileName, "Profile 1");
    // executablePath is the version folder that holds the manifest.
    EXPECT_EQ(found[2].executablePath, profile + "/Extensions/" + kIdA + "/1.0_0");
    // The three dependencies cover the extension folder, Local Extension Settings and IndexedDB;
    // only the second one's position is checked.
    ASSERT_EQ(found[2].dependencies.size(), 3u);
    EXPECT_EQ(found[2].dependencies[1]->getPath(), profile + "/Local Extension Settings/" + kIdA);
}

TEST_F(BrowserExtensionsTest, HostileNamesAndLinksGiveNoRecords) {
    // Only "Default" survives, because profile names that climb out, are ".", or contain a "/" are
    // dropped.
    writeLocalState({"Default", "../../Documents", ".", "a/b"});
    root.write(home + "/Documents/keep.txt", "keep");
    EXPECT_EQ(ChromeExtensionsUtils::getProfiles(), std::vector<std::string>{"Default"});

    std::string profile = chrome + "/Default";
    // An extension folder that is a link to a folder outside Chrome's data.
    root.write(home + "/Documents/outside/1.0/manifest.json", R"({"name": "Evil"})");
    root.mkdir(profile + "/Extensions");
    // The extension folder kIdA is a symlink that leaves Chrome's data, so it gives no record at
    // all.
    root.symlink(profile + "/Extensions/" + kIdA, root.phys(home + "/Documents/outside"));
    // A dependency folder that is a link outside.
    writeExtension(profile, kIdB, Json{{"name", "Good"}});
    // kIdB's settings folder is a link to Documents, so it is left out of the dependencies while
    // the extension itself is kept.
    root.symlink(profile + "/Local Extension Settings/" + kIdB, root.phys(home + "/Documents"));
    // A name that is not an identifier.
    writeExtension(profile, "../../Documents", Json{{"name", "Bad"}});

    auto scanner = chromeScanner("Default");
    auto found = scan(scanner);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].extensionId, kIdB);
    ASSERT_EQ(found[0].dependencies.size(), 1u);
    EXPECT_EQ(found[0].dependencies[0]->getPath(), profile + "/Extensions/" + kIdB);

    // Malformed, deep and wrongly shaped documents read as nothing.
    for (std::string text : {std::string("{"), std::string(500, '[') + std::string(500, ']'),
                             std::string(R"({"profile": []})")}) {
        // Text that does not parse, text nested 500 levels deep, and a "profile" value that is an
        // array all give an empty profile list.
        root.write(chrome + "/Local State", text);
        EXPECT_TRUE(ChromeExtensionsUtils::getProfiles().empty());
    }
}

// samplePreferences names kIdA in every place a cleaner must reach: as a command's extension, in a
// command key, twice in the toolbar, in the sidebar, in settings and in a media_engagement origin.
// The top-level "zeta" and "alpha" keys, with zeta first, check that key order is kept.
class ChromeCleanerTest : public BrowserExtensionsTest {
protected:
    std::string prefs() const { return chrome + "/Default/Preferences"; }
    Json readPrefs() const { return Json::parse(readPhysicalFile(root.phys(prefs()))); }
    Json samplePreferences() const {
        return Json::parse(R"({
          "extensions": {
            "commands": {"mac:Command+Shift+Y": {"extension": ")" + kIdA + R"("},
                         "other": {"extension": ")" + kIdC + R"("},
                         "x:)" + kIdA + R"(": 1},
            "toolbar": [")" + kIdA + R"(", ")" + kIdC + R"(", ")" + kIdA + R"(", ")" + kIdB + R"("],
            "sidebar": [")" + kIdA + R"("],
            "settings": {")" + kIdA + R"(": {}, ")" + kIdB + R"(": {}, ")" + kIdC + R"(": {}}
          },
          "profile": {"content_settings": {"exceptions": {"media_engagement": {
            "chrome-extension://)" + kIdA + R"(/,*": {}, "https://x,*": {}}}}},
          "zeta": 1, "alpha": 2
        })");
    }
};

TEST_F(ChromeCleanerTest, RemovesEveryPlaceOfTheExtensionAndKeepsTheRest) {
    root.write(prefs(), samplePreferences().dump());
    const std::string secure = R"({"extensions":{"settings":{")" + kIdA + R"(":{}}},"protection":{"macs":{}}})";
    // Secure Preferences also names kIdA, but it must stay byte for byte.
    root.write(chrome + "/Default/Secure Preferences", secure);
    writeLocalState({"Default"});

    // One write per extension, each a new file put in place of the one before.
    for (const auto& id : {kIdA, kIdB}) {
        // A changed inode shows the file was replaced rather than rewritten in place.
        const uint64_t before = platform::fileInfo(prefs())->inode;
        ChromePluginsCleaner::shared().cleanExtensionWithIdForProfile(id, "Default");
        EXPECT_NE(platform::fileInfo(prefs())->inode, before);
    }
    Json doc = readPrefs();
    // After cleaning kIdA and kIdB, only kIdC's command, toolbar entry and settings entry remain.
    // Both toolbar copies of kIdA are gone, and the sidebar stays as an empty array. The
    // extension's origin is gone from the media_engagement exceptions.
    EXPECT_EQ(doc["extensions"]["commands"], Json::parse(R"({"other": {"extension": ")" + kIdC + R"("}})"));
    EXPECT_EQ(doc["extensions"]["toolbar"], Json::array({kIdC}));
    EXPECT_EQ(doc["extensions"]["sidebar"], Json::array());
    EXPECT_EQ(doc["extensions"]["settings"], Json::parse(R"({")" + kIdC + R"(": {}})"));
    EXPECT_EQ(doc["profile"]["content_settings"]["exceptions"]["media_engagement"], Json::parse(R"({"https://x,*": {}})"));
    // The browser's key order is kept.
    auto it = doc.begin();
    EXPECT_EQ(it.key(), "extensions");
    EXPECT_EQ((++++it).key(), "zeta");
    EXPECT_EQ(readPhysicalFile(root.phys(chrome + "/Default/Secure Preferences")), secure);
    // Cleaning sets the need to reset, and resetIfNeeded clears it.
    EXPECT_TRUE(V8Cleaner::shared().needToReset());
    V8Cleaner::shared().resetIfNeeded();
    EXPECT_FALSE(V8Cleaner::shared().needToReset());
}

TEST_F(ChromeCleanerTest, ABrowserWriteBetweenTwoRemovalsSurvives) {
    root.write(prefs(), samplePreferences().dump());
    ChromePluginsCleaner::shared().cleanExtensionWithIdForProfile(kIdA, "Default");
    Json changed = readPrefs();
    // The file is rewritten between the cleanings, as the browser would. The second cleaning must
    // work from the file as it now is on disk, so the added key survives and both identifiers are
    // gone.
    changed["browser_change"] = "kept, and a longer text so the size differs";
    root.write(prefs(), changed.dump());
    ChromePluginsCleaner::shared().cleanExtensionWithIdForProfile(kIdB, "Default");
    Json doc = readPrefs();
    EXPECT_EQ(doc["browser_change"], "kept, and a longer text so the size differs");
    EXPECT_FALSE(doc["extensions"]["settings"].contains(kIdA));
    EXPECT_FALSE(doc["extensions"]["settings"].contains(kIdB));
}

TEST_F(ChromeCleanerTest, UnparsableFilesAndSealedEntriesStay) {
    root.write(prefs(), "{not json");
    ChromePluginsCleaner::shared().cleanExtensionWithIdForProfile(kIdA, "Default");
    // A file that does not parse is left byte for byte.
    EXPECT_EQ(readPhysicalFile(root.phys(prefs())), "{not json");

    Json sealed = samplePreferences();
    // A protection.macs entry for kIdA's settings seals that entry, so it stays. The toolbar is
    // still cleaned from [A, C, A, B] to [C, B]. resetFields first keeps state from the earlier
    // call from carrying over.
    sealed["protection"] = {{"macs", {{"extensions", {{"settings", {{kIdA, "MAC"}}}}}}}};
    root.write(prefs(), sealed.dump());
    V8Cleaner::shared().resetFields();
    ChromePluginsCleaner::shared().cleanExtensionWithIdForProfile(kIdA, "Default");
    Json doc = readPrefs();
    EXPECT_TRUE(doc["extensions"]["settings"].contains(kIdA));
    EXPECT_EQ(doc["extensions"]["toolbar"], Json::array({kIdC, kIdB}));
}

TEST_F(ChromeCleanerTest, OperaSettingsTableAndBackup) {
    struct Case {
        Json extensions;
        Json expected;
    } cases[] = {
        {Json{{"opsettings", {{kIdA, 1}, {kIdB, 1}}}}, Json{{"opsettings", {{kIdB, 1}}}}},
        {Json{{"settings", {{kIdA, 1}}}, {"opsettings", {{kIdA, 1}}}},
         Json{{"settings", Json::object()}, {"opsettings", {{kIdA, 1}}}}},
    };
    auto& cleaner = OperaPluginsCleaner::shared();
    for (const auto& c : cases) {
        root.write(opera + "/Preferences", Json{{"extensions", c.extensions}}.dump());
        root.write(opera + "/Preferences.backup", "old");
        V8Cleaner::shared().resetFields();
        cleaner.cleanExtensionWithId(kIdA);
        EXPECT_EQ(Json::parse(readPhysicalFile(root.phys(opera + "/Preferences")))["extensions"], c.expected);
        EXPECT_FALSE(platform::fileInfo(opera + "/Preferences.backup"));
    }
    // A missing backup is no error; a backup that is a folder is not Opera's and stays.
    root.mkdir(opera + "/Preferences.backup");
    cleaner.cleanExtensionWithId(kIdA);
    EXPECT_TRUE(platform::isDirectory(opera + "/Preferences.backup"));
}

TEST_F(BrowserExtensionsTest, RegistryAnswersTheFourBrowsers) {
    auto& registry = BrowsersInfo::shared();
    // Types 0 to 3 are known and 4 gives null. Once the install check has run with nothing
    // installed, type 3 answers with the "removed_browser_icon" icon.
    EXPECT_EQ(registry.infoForType(1)->name(), "Google Chrome");
    EXPECT_EQ(registry.infoForType(0)->groupName(), "Safari Extensions");
    EXPECT_EQ(registry.infoForType(4), nullptr);
    registry.checkIsBrowsersInstalled();  // nothing is installed in the fixture
    EXPECT_EQ(registry.infoForType(3)->icon().value, "removed_browser_icon");
}

namespace {

// The exit handler prints to stderr whether type 1 still answers with its name; the death test
// matches that text.
void readRegistryAtExit() {
    auto info = BrowsersInfo::shared().infoForType(1);
    std::fputs(info && info->name() == "Google Chrome" ? "registry whole\n" : "registry gone\n", stderr);
}

}  // namespace

// The "installed" check runs on a background queue that nothing waits for:
// the registry outlives the exit handlers. One registered before its first
// use (so run after any destructor of it) still finds it whole.
TEST(BrowsersInfoLifetime, TheRegistryOutlivesTheExitHandlers) {
    // In the "threadsafe" style gtest starts the test binary again to run the death test in a
    // fresh child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Inside the child, atexit is registered before the first call to shared() builds the
    // registry, so the handler runs after any destructor of it. The child must exit with code 0
    // and print "registry whole".
    EXPECT_EXIT(
        {
            std::atexit(readRegistryAtExit);
            (void)BrowsersInfo::shared();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "registry whole");
}

// A listener that deletes files for good and records the item's result.
class RemovalListener : public UnifiedRemoveItemListener {
public:
    // Returning false makes the removal delete files for good instead of moving them to the Trash.
    bool isNeedRemoveToTrash() const override { return false; }
    void onUnifiedItemRemoveCompletedWithError(const std::shared_ptr<UnifiedRemoveItem>& item, bool ok,
                                               const std::optional<platform::Error>& error) override {
        // The result goes to the item before done is set, so the item has finished its own
        // bookkeeping when the wait loop sees done. The flags are atomic because the wait loop
        // polls them.
        item->onUnifiedRemoveItemRemoveCompleted(ok, error);
        success = ok;
        done = true;
    }
    std::atomic<bool> done{false};
    std::atomic<bool> success{false};
};

TEST_F(BrowserExtensionsTest, ScannedChromeExtensionIsRemovedAndLeftOutOfPreferences) {
    // The climbing profile key must be ignored. The manifest under Documents must survive, and the
    // Opera extension gives the second item.
    writeLocalState({"Default", "../../Documents"});
    std::string profile = chrome + "/Default";
    writeExtension(profile, kIdA, Json{{"name", "Notes"}});
    root.write(profile + "/Sync Extension Settings/" + kIdA + "/x", "x");
    root.write(profile + "/Preferences", Json{{"extensions", {{"settings", {{kIdA, 1}}}}}}.dump());
    root.write(profile + "/Secure Preferences", R"({"extensions":{"settings":{}}})");
    root.write(home + "/Documents/Extensions/" + kIdB + "/1/manifest.json", "{}");
    writeExtension(opera, kIdC, Json{{"name", "Op"}});

    auto group = refreshedBrowsersGroup();
    ASSERT_EQ(group->countOfItems(), 2);
    std::shared_ptr<ChromePluginExtItem> item;
    for (const auto& i : group->items())
        if (auto c = std::dynamic_pointer_cast<ChromePluginExtItem>(i)) item = c;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->displayName(), "Notes");
    // Names are plain until the group mixes kinds in its sort; from then on they carry the
    // browser's name as a prefix.
    group->setSortMixesKinds(true);
    EXPECT_EQ(item->displayName(), "Google Chrome - Notes");
    // The two dependencies are the extension folder and its Sync Extension Settings folder.
    EXPECT_EQ(item->countOfDepItems(), 2u);

    auto listener = std::make_shared<RemovalListener>();
    item->removeItemWithListener(listener);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return listener->done.load(); }, 30));
    EXPECT_TRUE(listener->success);
    EXPECT_FALSE(platform::fileInfo(profile + "/Extensions/" + kIdA));
    EXPECT_FALSE(platform::fileInfo(profile + "/Sync Extension Settings/" + kIdA));
    // The settings table ends empty, and the manifest under Documents is still there.
    EXPECT_EQ(Json::parse(readPhysicalFile(root.phys(profile + "/Preferences")))["extensions"]["settings"], Json::object());
    EXPECT_TRUE(platform::fileInfo(home + "/Documents/Extensions/" + kIdB + "/1/manifest.json"));
    // Drains work still queued from the removal before the fixture tears down.
    platform::drainMainQueue();
}

// Keeps the items a scanner hands over.
class RecordingDelegate : public ExtScannerDelegate {
public:
    // Items are kept in the order the scanner hands them over.
    void addItemFromScanner(const std::shared_ptr<GenericExtItem>& item, const std::shared_ptr<ExtScanner>&) override {
        items.push_back(item);
    }
    std::vector<std::shared_ptr<GenericExtItem>> items;
};

TEST_F(BrowserExtensionsTest, AChromeRecordWithoutAProfileIsDroppedAndAnOperaRecordIsTaken) {
    writeLocalState({"Default"});
    writeExtension(chrome + "/Default", kIdA, Json{{"name", "Notes"}});
    writeExtension(opera, kIdC, Json{{"name", "Op"}});
    // The group is built directly, without a scan, so only the scanners under test add items.
    auto group = GenericExtGroup::initWithTypeAndContentPath<BrowserPluginsExtGroup>(ExtGroupTypeBrowserExtensions,
                                                                                     std::nullopt);
    auto parent = std::make_shared<HeldScanner>();
    struct Case {
        std::shared_ptr<ExtScanner> scanner;
        size_t items;
    };
    auto chromeScanner = std::make_shared<ChromePluginScanner>(group, parent);
    // With only the "Default" profile there is one V8 scanner. Clearing its profile name makes its
    // records carry none, and ChromePluginScanner drops them, so it yields 0 items while the Opera
    // scanner yields its one.
    ASSERT_EQ(chromeScanner->v8Scanners().size(), 1u);
    chromeScanner->v8Scanners()[0]->setChromeProfileName(std::nullopt);
    for (const auto& c : {Case{chromeScanner, 0}, Case{std::make_shared<OperaPluginScanner>(group, parent), 1}}) {
        auto delegate = std::make_shared<RecordingDelegate>();
        std::atomic<bool> done{false};
        // Each scanner gets its own delegate and runs until its completion fires. The drain then
        // lets items handed over through the main queue be counted.
        c.scanner->startScanWithDelegateWithCompletion(delegate, [&] { done = true; });
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return done.load(); }, 30));
        platform::drainMainQueue();
        EXPECT_EQ(delegate->items.size(), c.items);
    }
}

TEST_F(BrowserExtensionsTest, HostileBrowserFilesGiveNoItemAndRemovingEveryItemLeavesEverythingOutside) {
    const std::string firefox = home + "/Library/Application Support/Firefox";
    const std::string safari = home + "/Library/Safari/Extensions";
    const std::string safariCaches = home + "/Library/Caches/com.apple.Safari/Extensions";
    // What lies outside the browsers' folders, and what a hostile name would reach.
    root.write(home + "/Documents/keep.txt", "keep");
    root.write(home + "/Documents/Extensions/" + kIdB + "/1/manifest.json", R"({"name": "Reached"})");
    root.write(home + "/Documents/Local Extension Settings/" + kIdA + "/x", "x");
    // Where "../../Documents" leads from Chrome's folder, and from a Firefox profile's folders.
    const std::string reached = home + "/Library/Application Support/Documents";
    root.write(reached + "/Extensions/" + kIdB + "/1/manifest.json", R"({"name": "Reached"})");
    root.write(reached + "/Local Extension Settings/" + kIdB + "/x", "x");
    root.write(firefox + "/Profiles/Documents/x", "x");
    root.write(firefox + "/Profiles/Documents.xpi", "zip");
    root.write(home + "/Outside/1.0/manifest.json", R"({"name": "Linked"})");
    // root.write puts this file inside the fixture tree; the escaping icon path of "Good" points
    // at it.
    root.write("/etc/x", "not an icon");
    // This is where Path=../../.. in Profiles.ini leads from Firefox's folder, used in the last
    // step.
    root.write(home + "/extensions/upward@x.xpi", "zip");

    // Chrome: a profile key that climbs out, an extension with an icon path
    // that does, a folder that is not an identifier, one that links outside.
    writeLocalState({"Default", "../../Documents"});
    const std::string profile = chrome + "/Default";
    // "Good" is the only Chrome extension that should be found; its icon path climbs out, so it
    // has no icon.
    writeExtension(profile, kIdA, Json{{"name", "Good"}, {"icons", {{"128", "../../../etc/x"}}}});
    writeExtension(profile, "notanidentifier", Json{{"name", "Bad"}});
    root.symlink(profile + "/Extensions/" + kIdC, root.phys(home + "/Outside"));
    // Firefox: an add-on whose identifier climbs out, one with a remote icon;
    // then a profile path that climbs out of Firefox's folder.
    root.write(firefox + "/Profiles.ini", "Path=Profiles/a\n");
    root.write(firefox + "/Profiles/a/extensions/remote@x.xpi", "zip");
    // The add-on whose identifier climbs out is dropped. "Remote" is kept but shows no icon,
    // because its icon is a remote URL.
    root.write(firefox + "/Profiles/a/addons.json",
               Json{{"addons", Json::array({{{"id", "../../Documents"}, {"name", "Evil"}},
                                           {{"id", "remote@x"}, {"name", "Remote"},
                                            {"icons", {{"32", "https://example.com/x.png"}}}}})}}
                   .dump());
    // Safari: a listed archive that links outside, and a cache folder that does.
    root.symlink(safari + "/Linked.safariextz", root.phys(home + "/Documents/keep.txt"));
    root.write(safari + "/Fine.safariextz", "xar");
    // "Linked" is a listed archive that links outside, so it is dropped. "Fine" is kept, but its
    // cache folder is a link, so it is not counted as a dependency.
    root.symlink(safariCaches + "/Fine.safariextension", root.phys(home + "/Documents"));
    PlistArray installed;
    for (const char* name : {"Linked", "Fine"})
        installed.push_back(PlistValue(PlistDict{{"Archive File Name", PlistValue(std::string(name) + ".safariextz")},
                                                 {"Bundle Identifier", PlistValue(std::string("com.x.") + name)}}));
    ASSERT_TRUE(platform::writePropertyList(safari + "/Extensions.plist",
                                            PlistValue(PlistDict{{"Installed Extensions", PlistValue(installed)}})));
    // Each bait folder is snapshotted before the scan and compared after every item has been
    // deleted.
    const std::vector<std::string> baits = {home + "/Documents", home + "/Outside", reached, firefox + "/Profiles/Documents"};
    std::vector<std::map<std::string, std::string>> before;
    for (const auto& bait : baits) before.push_back(filesBelow(root.phys(bait)));

    auto group = refreshedBrowsersGroup();
    std::map<std::string, std::shared_ptr<BrowserPluginExtItem>> items;
    for (const auto& item : group->items())
        items[item->name()] = std::dynamic_pointer_cast<BrowserPluginExtItem>(item);
    // Exactly three items come back, "Good", "Remote" and "Fine", and every one of them must be
    // removed without error.
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(items.count("Good") && items.count("Remote") && items.count("Fine"));
    EXPECT_FALSE(items["Good"]->displayedIcon());
    EXPECT_FALSE(items["Remote"]->displayedIcon());
    EXPECT_EQ(items["Fine"]->countOfDepItems(), 1u);  // the archive, not the linked cache

    for (const auto& [name, item] : items) {
        auto listener = std::make_shared<RemovalListener>();
        item->removeItemWithListener(listener);
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return listener->done.load(); }, 30)) << name;
        EXPECT_TRUE(listener->success) << name;
    }
    platform::drainMainQueue();
    // Besides the baits, the .xpi next to the Firefox bait folder and the icon target in /etc must
    // also be untouched.
    for (size_t i = 0; i < baits.size(); ++i) EXPECT_EQ(filesBelow(root.phys(baits[i])), before[i]) << baits[i];
    EXPECT_TRUE(platform::fileInfo(firefox + "/Profiles/Documents.xpi"));
    EXPECT_EQ(readPhysicalFile(root.phys("/etc/x")), "not an icon");

    // A Firefox profile path that climbs out gives nothing, even with an
    // add-on list and package where it leads.
    root.write(firefox + "/Profiles.ini", "Path=../../..\n");
    root.write(home + "/addons.json", Json{{"addons", Json::array({{{"id", "upward@x"}, {"name", "Upward"}}})}}.dump());
    // The new scan must not list "Upward", and the package the profile path would reach must still
    // exist.
    auto again = refreshedBrowsersGroup();
    for (const auto& item : again->items()) EXPECT_NE(item->name(), "Upward");
    EXPECT_TRUE(platform::fileInfo(home + "/extensions/upward@x.xpi"));
}

}  // namespace
