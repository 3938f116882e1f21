/*
 * Tests the scan location manager and the disk access restore manager inside a temporary root.
 * ScanLocationManager starts from two default folders and uses a stored list of absolute texts in
 * normal form instead, when one is valid. It stores the whole list on each add or remove, and on
 * rescan it tells listeners the outermost uncovered folders of running applications.
 * DiskAccessRestoreManager answers every access question yes, keeps nothing in user defaults, and
 * reports a change of its cached home answer on the main queue. Fresh resets every singleton and
 * the injected running-applications source before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/ScanLocationManager.h"
#include "support/TempRoot.h"

namespace {

struct Fresh {
    Fresh() { reset(); }
    ~Fresh() { reset(); }
    static void reset() {
        // The injected source is cleared first, since a lambda left over from a test would capture
        // locals that are gone.
        ScanLocationManager::setRunningApplicationBundlesForTesting(nullptr);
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
    // The second default is the Applications folder of the user the TempRoot is named for.
    const std::vector<std::string> defaults{"/Applications", "/Users/u/Applications"};
    // A single non-text element rejects the whole list. An empty list, or one in which every entry
    // is left out, also gives the defaults.
    struct Case {
        std::optional<platform::PlistValue> stored;
        std::vector<std::string> expected;
    } cases[] = {
        {std::nullopt, defaults},
        {platform::PlistArray{}, defaults},
        {platform::PlistArray{"/Applications", platform::PlistValue(3)}, defaults},
        {platform::PlistArray{"/Applications", "/Volumes/Apps"}, {"/Applications", "/Volumes/Apps"}},
        // A relative folder would be read from the working folder, outside the
        // Mac; an empty one is a prefix of everything: each is left out. One
        // spelled otherwise is taken in its normal form, once.
        {platform::PlistArray{"../outside", "/Volumes//Apps/", "", "/Volumes/Apps/../Apps", "/Volumes/Apps"},
         {"/Volumes/Apps"}},
        {platform::PlistArray{"../outside", "/Volumes//Apps/"}, {"/Volumes/Apps"}},
        {platform::PlistArray{"../outside", "Applications"}, defaults},
    };
    for (const auto& c : cases) {
        // The manager caches its list, so it is reset before each stored value is read.
        ScanLocationManager::resetForTesting();
        if (c.stored) platform::UserDefaults::standard().setObject("additionalApplicationScanFolders", *c.stored);
        EXPECT_EQ(ScanLocationManager::shared().getLocations(), c.expected);
    }
    ScanLocationManager::resetForTesting();
    platform::UserDefaults::standard().removeObject("additionalApplicationScanFolders");
    (void)ScanLocationManager::shared().getLocations();
    // Answering with the defaults writes nothing back.
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("additionalApplicationScanFolders"));  // nothing stored
}

// The system log escapes each line for the terminal, each byte that is not
// UTF-8 as itself: a folder left out reaches it as stored, so that two
// folders differing in such a byte are told apart there.
TEST(ScanLocationManager, AFolderLeftOutIsLoggedAsStored) {
    TempRoot root("u");
    Fresh fresh;
    std::string log;
    platform::setSystemLogSinkForTesting([&](const std::string& line) { log += line + "\n"; });
    // The two names differ only in a byte that is not UTF-8, and each must reach the log
    // unchanged.
    const std::vector<std::string> left = {"Apps\xFF", "Apps\xFE"};
    platform::UserDefaults::standard().setObject("additionalApplicationScanFolders", platform::PlistArray{left[0], left[1]});
    (void)ScanLocationManager::shared().getLocations();
    platform::setSystemLogSinkForTesting(nullptr);
    // This matches the exact message text, quotes included.
    for (const auto& text : left) EXPECT_NE(log.find("\"" + text + "\" names no absolute path"), std::string::npos) << log;
}

TEST(ScanLocationManager, ContainmentAndDefaultPaths) {
    TempRoot root("u");
    Fresh fresh;
    auto& locations = ScanLocationManager::shared();
    // A location contains only paths strictly below it, matched on whole components, so
    // /ApplicationsOld is not below /Applications.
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
    // Every path counts as accessible, even one that does not exist.
    EXPECT_TRUE(access.isApplicationsFolderAccessible());
    EXPECT_TRUE(access.isPathAccessible("/does/not/exist"));
    // The cached home answer starts as NO until it is updated.
    EXPECT_FALSE(access.isUserFolderAccessibleCachedValue());
    int told = 0;
    access.setUserFolderAccessChangedHandler([&] { ++told; });
    access.updateIsUserFolderAccessibleCachedValue();
    EXPECT_TRUE(access.isUserFolderAccessibleCachedValue());
    EXPECT_EQ(told, 0);  // queued, not told inline
    // Only draining the main queue runs the queued handler.
    platform::drainMainQueue();
    EXPECT_EQ(told, 1);
}

namespace {

struct RecordingListener : ScanLocationManagerListener {
    // Keeps the count and the last list, so a test can see that each rescan reached this listener.
    void locationManagerFoundLocations(const std::vector<std::string>& locations) override {
        ++calls;
        found = locations;
    }
    int calls = 0;
    std::vector<std::string> found;
};

// The keys of the stored user defaults file.
std::vector<std::string> storedKeys() {
    std::vector<std::string> keys;
    // Reads the file directly, so it shows what was written rather than what the in-memory
    // defaults hold.
    auto stored = platform::readPropertyList(platform::UserDefaults::standard().filePath());
    if (stored && stored->asDict())
        for (const auto& [key, value] : *stored->asDict()) keys.push_back(key);
    return keys;
}

platform::PlistArray storedLocations() {
    auto stored = platform::UserDefaults::standard().arrayForKey("additionalApplicationScanFolders");
    // A missing list reads as empty.
    return stored ? *stored : platform::PlistArray{};
}

}  // namespace

TEST(ScanLocationManager, AddAndRemoveStoreTheWholeListAndNothingOfFolderAccess) {
    TempRoot root("u");
    Fresh fresh;
    auto& locations = ScanLocationManager::shared();
    const std::vector<std::string> defaults{"/Applications", "/Users/u/Applications"};

    // Covered folders: inside a location or equal to one.
    for (const char* covered : {"/Applications/Sub", "/Applications", "/Users/u/Applications", "/Users/u/Applications/A"})
        EXPECT_FALSE(locations.addUserLocation(covered)) << covered;
    EXPECT_EQ(locations.getLocations(), defaults);
    EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("additionalApplicationScanFolders"));

    EXPECT_TRUE(locations.addUserLocation("/Volumes/Apps"));
    EXPECT_FALSE(locations.addUserLocation("/Volumes/Apps"));  // never listed twice
    EXPECT_TRUE(locations.addUserLocation("/Volumes/Apps2"));
    // The first accepted add also stores the defaults, since the whole list is written.
    EXPECT_EQ(storedLocations(), (platform::PlistArray{"/Applications", "/Users/u/Applications", "/Volumes/Apps",
                                                       "/Volumes/Apps2"}));
    EXPECT_TRUE(locations.containsPath("/Volumes/Apps/X.app"));

    locations.removeUserLocation("/Applications");  // a default stays
    // Removing a folder that is not listed changes nothing.
    locations.removeUserLocation("/Volumes/Elsewhere");
    locations.removeUserLocation("/Volumes/Apps");
    EXPECT_EQ(locations.getLocations(), (std::vector<std::string>{"/Applications", "/Users/u/Applications", "/Volumes/Apps2"}));
    EXPECT_EQ(storedLocations(), (platform::PlistArray{"/Applications", "/Users/u/Applications", "/Volumes/Apps2"}));

    // Only the list itself is kept: no trace of folder access.
    EXPECT_EQ(storedKeys(), std::vector<std::string>{"additionalApplicationScanFolders"});
    // Another launch reads the stored list.
    ScanLocationManager::resetForTesting();
    // After the reset the list is read back from the store and still ends in the added folder.
    EXPECT_EQ(locations.getLocations().back(), "/Volumes/Apps2");
}

TEST(ScanLocationManager, RequestRescanSuggestsTheOutermostUncoveredFoldersOfRunningApplications) {
    TempRoot root("u");
    Fresh fresh;
    for (const char* app : {"/Users/u/Tools/Editor.app", "/Users/u/Tools/Sub/Viewer.app", "/Users/u/.hidden/Secret.app",
                            "/Users/u/Library/Stuff/Lib.app", "/System/Apps/Sys.app", "/Library/Vendor/V.app",
                            "/Applications/Direct.app", "/Applications/Utilities/Util.app",
                            "/Opt/Host.app/Contents/Helpers/Inner.app", "/Opt/Kit.framework/Versions/A/Fw.app",
                            "/Volumes/Disk/Apps/Mounted.app", "/Volumes/Disk/Apps/Mounted.app/Contents/MacOS"})
        root.mkdir(app);
    root.write("/Users/u/Tools/plain.txt");
    // Hidden folders, the user's Library, /System, /Library, covered folders, bundles inside
    // another bundle or framework, plain files and missing paths give nothing. Sub folds into its
    // outermost folder, Tools.
    std::vector<std::string> running{"/Users/u/Tools/Editor.app", "/Users/u/Tools/Sub/Viewer.app",
                                     "/Users/u/.hidden/Secret.app", "/Users/u/Library/Stuff/Lib.app",
                                     "/System/Apps/Sys.app", "/Library/Vendor/V.app", "/Applications/Direct.app",
                                     "/Applications/Utilities/Util.app", "/Opt/Host.app/Contents/Helpers/Inner.app",
                                     "/Opt/Kit.framework/Versions/A/Fw.app", "/Volumes/Disk/Apps/Mounted.app",
                                     "/Users/u/Tools/plain.txt", "/Gone/Vanished.app"};
    ScanLocationManager::setRunningApplicationBundlesForTesting([&] { return running; });

    auto& locations = ScanLocationManager::shared();
    auto listener = std::make_shared<RecordingListener>();
    auto second = std::make_shared<RecordingListener>();
    locations.addListener(listener);
    locations.addListener(second);
    locations.requestRescan();
    EXPECT_EQ(listener->calls, 1);
    std::vector<std::string> found = listener->found;
    // The order of suggestions is not fixed, so they are sorted before comparing.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"/Users/u/Tools", "/Volumes/Disk/Apps"}));
    EXPECT_EQ(second->found, listener->found);

    // Removed listeners and gone ones are not told; an empty list still is.
    locations.removeListener(second);
    // The lambda captures running by reference, so clearing it changes what the next rescan sees.
    running.clear();
    locations.requestRescan();
    EXPECT_EQ(listener->calls, 2);
    EXPECT_TRUE(listener->found.empty());
    EXPECT_EQ(second->calls, 1);
    // Once the last shared_ptr goes, the manager passes this listener over.
    listener.reset();
    locations.requestRescan();  // nobody left, nothing breaks
}

TEST(DiskAccessRestoreManager, EveryQuestionIsAnsweredYesAndNothingIsKept) {
    TempRoot root("u");
    Fresh fresh;
    auto& access = DiskAccessRestoreManager::GetInstance();
    // None of these calls is expected to store anything, as storedKeys confirms below.
    access.restoreAccessToFolders();
    access.saveAccessToPath("/Volumes/Apps");
    access.saveAccessToUrl("/Volumes/Apps");
    access.removeAccessToPath("/Volumes/Apps");
    EXPECT_TRUE(access.isUserFolderAccessibleNotCachedValue());
    EXPECT_FALSE(access.isUserFolderAccessibleCachedValue());  // until the first rescan
    EXPECT_EQ(access.getRootFolderPath(), "/");
    // Both folder paths come from the temporary root named u.
    EXPECT_EQ(access.getUserFolderPath(), "/Users/u");
    EXPECT_TRUE(storedKeys().empty());
}
