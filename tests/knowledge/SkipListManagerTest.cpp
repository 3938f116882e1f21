/*
 * Exercises SkipListManager against the standard user defaults: reading the JSON list and the
 * legacy array, normalising and dropping entries, notifying on change, saving after a quiet
 * interval, and building the prefix tree used to skip paths. The fixture installs a ManualClock
 * and counts SkipListChanged notifications, so each test moves time itself with advance(), which
 * also drains the main queue so that saves due by then run. makeManager() wires the legacy eraser
 * to the old key, and stored() reads back what the manager last wrote, so most tests build a
 * manager, change it, advance and compare stored().
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "foundation/AppNotification.h"
#include "knowledge/SkipListManager.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"
#include "support/HostileNames.h"
#include "support/TempRoot.h"

namespace {

class SkipListManagerTest : public ::testing::Test {
protected:
    // The clock is installed before any manager exists so that every delayed save is scheduled
    // against the manual clock; defaults are reset so each test starts with no stored list.
    void SetUp() override {
        platform::setClock(clock);
        platform::UserDefaults::resetStandardForTesting();
        // Each posting of the change notification bumps the counter; tests set it back to zero
        // after setup work whose notifications they do not want counted.
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            std::string(AppNotification::SkipListChangedNotificationName()),
            [this](const platform::Notification&) { ++notifications; });
    }
    void TearDown() override {
        // The main queue is drained first so that saves and notifications the test left queued run
        // while this test's clock and defaults are still in place; the static dropper hook and the
        // settings singleton are cleared before defaults are reset so neither carries into the
        // next test.
        platform::drainMainQueue();
        SkipListManager::setUserSelectedAppDropper(nullptr);
        UserDefaultsSettings::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        platform::setClock(nullptr);
    }
    platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }
    std::unique_ptr<SkipListManager> makeManager(platform::PlistArray legacy = {}) {
        // The eraser lambda is what the manager calls to remove the legacy key once the legacy
        // entries are part of the stored list; a test that must observe that moment builds the
        // manager by hand, as TheLegacyListIsStoredBeforeItsKeyIsErased does.
        return std::make_unique<SkipListManager>(
            legacy, [this] { defaults().removeObject(SkipListManager::kOldSkipApplicationsKey); }, defaults());
    }
    void advance(double seconds) {
        // Time moves only here: with a change made at t, two calls of advance(0.4) bring the clock
        // to t+0.8, and every timer due by then fires during the drain.
        clock->advance(platform::Seconds(seconds));
        platform::drainMainQueue();
    }
    // The stored list as (path, isDirectory) pairs.
    std::vector<std::pair<std::string, bool>> stored() {
        std::vector<std::pair<std::string, bool>> out;
        auto text = defaults().stringForKey(SkipListManager::kSkipApplicationsJSONKey);
        // A missing key reads as an empty list, so an unsaved list and a saved "[]" compare alike;
        // the pairs are sorted so the order the manager writes in does not matter.
        if (!text) return out;
        for (const auto& element : nlohmann::json::parse(*text))
            out.emplace_back(element.at("path").get<std::string>(), element.at("isDirectory").get<bool>());
        std::sort(out.begin(), out.end());
        return out;
    }

    TempRoot root;
    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::ObserverToken observer;
    // Atomic because the observer runs on whichever thread posts the notification, as in the
    // two-thread settings test.
    std::atomic<int> notifications = 0;
};

TEST_F(SkipListManagerTest, AMalformedElementLosesOnlyItself) {
    // Of the five elements only the first and last are objects with a string path and a bool flag;
    // the one missing isDirectory, the one with a numeric path and the bare string are each
    // dropped alone, leaving one application and one folder.
    defaults().setObject(SkipListManager::kSkipApplicationsJSONKey,
                         R"([{"path": "/Applications/A.app", "isDirectory": false},
                             {"path": "/Applications/Broken.app"},
                             {"path": 5, "isDirectory": true},
                             "text",
                             {"path": "\/Users\/u\/Projects", "isDirectory": true}])");
    auto manager = makeManager();
    EXPECT_EQ(manager->cachedApplications().size(), 1u);
    EXPECT_EQ(manager->cachedFolders().size(), 1u);
    // After half a second the manager has rewritten the key without the dropped elements; the
    // escaped "\/" comes back as a plain "/" because JSON reads both the same.
    advance(0.5);
    EXPECT_EQ(stored(), (std::vector<std::pair<std::string, bool>>{{"/Applications/A.app", false},
                                                                  {"/Users/u/Projects", true}}));
}

TEST_F(SkipListManagerTest, AnUnreadableListStartsEmpty) {
    // Text that is no JSON at all gives an empty list rather than an error, and the next save
    // replaces it with "[]".
    defaults().setObject(SkipListManager::kSkipApplicationsJSONKey, "{not json");
    auto manager = makeManager();
    EXPECT_TRUE(manager->cachedItemsArray().empty());
    advance(0.5);
    EXPECT_EQ(defaults().stringForKey(SkipListManager::kSkipApplicationsJSONKey), "[]");
}

TEST_F(SkipListManagerTest, TheLegacyListIsStoredBeforeItsKeyIsErased) {
    // The legacy array holds one usable path and one number; the number is ignored, so the legacy
    // list contributes one entry.
    defaults().setObject(SkipListManager::kOldSkipApplicationsKey, platform::PlistArray{"/Applications/Old.app", 5});
    defaults().setObject(SkipListManager::kSkipApplicationsJSONKey,
                         R"([{"path": "/Applications/Old.app", "isDirectory": true},
                             {"path": "/Applications/New.app", "isDirectory": false}])");
    // Filled inside the eraser, so it records what storage held at the moment the legacy key is
    // removed.
    std::vector<std::pair<std::string, bool>> storedAtErase;
    SkipListManager manager(*defaults().arrayForKey(SkipListManager::kOldSkipApplicationsKey),
                            [&] {
                                storedAtErase = stored();
                                defaults().removeObject(SkipListManager::kOldSkipApplicationsKey);
                            },
                            defaults());
    // Old.app was stored as a directory, but the legacy entry, an application, replaces it; since
    // the snapshot already shows this, the merged list is written without waiting for the delayed
    // save, before the eraser runs.
    const std::vector<std::pair<std::string, bool>> expected{{"/Applications/New.app", false},
                                                             {"/Applications/Old.app", false}};
    EXPECT_EQ(storedAtErase, expected);  // the legacy entry wins and is already written
    EXPECT_FALSE(defaults().objectForKey(SkipListManager::kOldSkipApplicationsKey));
    EXPECT_TRUE(manager.contains("/Applications/Old.app"));
    EXPECT_EQ(manager.cachedApplications().size(), 2u);
}

TEST_F(SkipListManagerTest, ChangesNotifyOnceAndAreSavedOnceAfterABurst) {
    auto manager = makeManager();
    std::vector<std::string> dropped;
    SkipListManager::setUserSelectedAppDropper([&](const std::string& path) { dropped.push_back(path); });
    // advance(1) lets anything scheduled during construction finish, and the counter restarts at
    // zero so only the changes below are counted.
    advance(1);
    notifications = 0;

    manager->addSkipListItem(SkipListItem("/Applications/A.app", false));
    // A path already listed is not added again whatever its isDirectory: no second notification,
    // and the entry stays an application.
    manager->addSkipListItem(SkipListItem("/Applications/A.app", true));  // already listed
    EXPECT_EQ(notifications, 1);
    EXPECT_FALSE(manager->cachedApplications().empty());
    EXPECT_TRUE(manager->cachedFolders().empty());

    // One notification covers the whole batch; the dropper hears only the paths that were new, so
    // A.app, already listed, is not passed to it.
    manager->addSkipListItems({SkipListItem("/Applications/A.app", false), SkipListItem("/Applications/B.app", false),
                               SkipListItem("/Users/u/Projects", true)});
    EXPECT_EQ(notifications, 2);
    EXPECT_EQ(dropped, (std::vector<std::string>{"/Applications/B.app", "/Users/u/Projects"}));

    // Removing an absent path posts nothing; contains compares with case, so the lower-case
    // spelling is not found.
    manager->remove("/Applications/Absent.app");
    EXPECT_EQ(notifications, 2);
    EXPECT_FALSE(manager->contains("/applications/a.app"));
    EXPECT_TRUE(manager->contains("/Applications/A.app"));

    // The burst ended at t=1; advance(0.4) makes t=1.4, where removing B.app restarts the wait, so
    // at t=1.8 nothing is stored yet, and at t=1.9, half a second after the last change, the list
    // is saved with A.app and the folder.
    advance(0.4);
    manager->remove("/Applications/B.app");
    advance(0.4);
    EXPECT_EQ(stored(), (std::vector<std::pair<std::string, bool>>{}));  // the burst's save is still pending
    advance(0.1);
    EXPECT_EQ(stored(), (std::vector<std::pair<std::string, bool>>{{"/Applications/A.app", false},
                                                                  {"/Users/u/Projects", true}}));
}

// The lists test paths by prefix: an empty or relative entry would hide
// nearly every application. Such entries are passed over where read, in the
// legacy list and in the stored one, and gone from what is written next; an
// entry spelled with a trailing "/", "//" or a "." component names the same
// path as its normal form, and is kept in that form.
TEST_F(SkipListManagerTest, EntriesAreNormalisedWhereReadAndOnlyThoseNamingNoAbsolutePathAreDropped) {
    // Empty, relative and dot-relative paths; each is put into both the legacy array and the JSON
    // list to show that both readers drop it.
    const std::vector<std::string> unusable = {"", "Applications/Rel.app", "./x"};
    // The trailing "/" on Legacy.app must be trimmed for it to match "/Applications/Legacy.app" in
    // the tree and in the saved list.
    platform::PlistArray legacy{"/Applications/Old.app", "/Applications/Legacy.app/"};
    nlohmann::json list = nlohmann::json::array({{{"path", "/Users/u/Projects"}, {"isDirectory", true}},
                                                 {{"path", "/Applications//Twice.app"}, {"isDirectory", false}},
                                                 {{"path", "/Applications/SkipDir/"}, {"isDirectory", true}},
                                                 {{"path", "/Applications/./Dot.app"}, {"isDirectory", false}}});
    for (const auto& path : unusable) {
        legacy.emplace_back(path);
        list.push_back({{"path", path}, {"isDirectory", true}});
    }
    defaults().setObject(SkipListManager::kOldSkipApplicationsKey, legacy);
    defaults().setObject(SkipListManager::kSkipApplicationsJSONKey, list.dump());
    SkipListManager manager(*defaults().arrayForKey(SkipListManager::kOldSkipApplicationsKey),
                            [&] { defaults().removeObject(SkipListManager::kOldSkipApplicationsKey); }, defaults());
    // Six entries survive: Old.app and Legacy.app from the legacy array, plus Projects, Twice.app,
    // SkipDir and Dot.app from the JSON; the three unusable paths are dropped from each source.
    EXPECT_EQ(manager.cachedItemsArray().size(), 6u);
    auto tree = manager.buildSkipTree();
    // Prefixes match whole path components, so SkipDir does not cover SkipDirOther, and paths
    // outside the listed entries are not covered.
    for (const char* path : {"/Applications/Editor.app", "/Applications/SkipDirOther/Tool.app", "/Users/u/Other"})
        EXPECT_FALSE(tree->hasTerminatorPrefixForPath(path)) << path;
    // Twice.app and Dot.app are matched under their normal spellings, which shows the entries were
    // normalised where read rather than kept verbatim.
    for (const char* path : {"/Users/u/Projects/x", "/Applications/SkipDir/Tool.app", "/Applications/Twice.app",
                             "/Applications/Dot.app", "/Applications/Legacy.app"})
        EXPECT_TRUE(tree->hasTerminatorPrefixForPath(path)) << path;
    // The save writes each entry in normal form and the legacy key is gone, so the next launch
    // reads only the JSON list.
    advance(1);
    EXPECT_EQ(stored(), (std::vector<std::pair<std::string, bool>>{{"/Applications/Dot.app", false},
                                                                  {"/Applications/Legacy.app", false},
                                                                  {"/Applications/Old.app", false},
                                                                  {"/Applications/SkipDir", true},
                                                                  {"/Applications/Twice.app", false},
                                                                  {"/Users/u/Projects", true}}));
    EXPECT_FALSE(defaults().objectForKey(SkipListManager::kOldSkipApplicationsKey));
    // contains normalises its argument too, so the trailing-slash spelling finds SkipDir.
    EXPECT_TRUE(manager.contains("/Applications/SkipDir/"));
    for (const auto& path : unusable) EXPECT_FALSE(manager.contains(path)) << path;
}

TEST_F(SkipListManagerTest, TheSkipTreeCoversFoldersAndWhatLiesBelowThem) {
    auto manager = makeManager();
    manager->addSkipListItem(SkipListItem("/Users/u/Projects", true));
    // A folder entry covers every path below it but not a sibling that only shares its leading
    // characters.
    auto tree = manager->buildSkipTree();
    EXPECT_TRUE(tree->hasTerminatorPrefixForPath("/Users/u/Projects/x/y"));
    EXPECT_FALSE(tree->hasTerminatorPrefixForPath("/Users/u/ProjectsOld"));
    manager->remove("/Users/u/Projects");
    // The tree belongs to the caller and is not updated by later changes; a new buildSkipTree call
    // is needed to see the removal.
    EXPECT_TRUE(tree->hasTerminatorPrefixForPath("/Users/u/Projects"));  // the caller's copy
}

TEST_F(SkipListManagerTest, TheSettingsStoreMakesOneListEvenWhenTwoThreadsAsk) {
    // The legacy entry gives creation visible effects: the entry is merged, its key erased and a
    // notification posted.
    defaults().setObject(SkipListManager::kOldSkipApplicationsKey, platform::PlistArray{"/Applications/Old.app"});
    UserDefaultsSettings::resetForTesting();
    SkipListManager* seen[2] = {};
    // Both threads ask for the singleton at once; they must get the same manager, and the counter
    // must show a single notification, so the legacy list was merged only once.
    std::thread scan([&] { seen[0] = &UserDefaultsSettings::GetInstance().skipListManager(); });
    seen[1] = &UserDefaultsSettings::GetInstance().skipListManager();
    scan.join();
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_TRUE(seen[1]->contains("/Applications/Old.app"));
    EXPECT_FALSE(defaults().objectForKey(SkipListManager::kOldSkipApplicationsKey));
    EXPECT_EQ(notifications, 1);
}

}  // namespace

namespace {

TEST_F(SkipListManagerTest, APathThatIsNotUtf8IsRefusedAndLaterChangesAreStillSaved) {
    auto manager = makeManager();
    for (const auto& name : hostile::names()) {
        SCOPED_TRACE(name.what);
        const std::string path = "/Users/u/Library/Caches/" + name.bytes;
        // A path is accepted exactly when the name's raw bytes equal its shown form; a refused one
        // returns an error in domain "SkipList" whose message includes the shown form, and the
        // manager does not list it.
        const bool valid = name.bytes == name.shown;
        auto added = manager->addSkipListItem(SkipListItem(path, true));
        EXPECT_EQ(added.ok(), valid);
        EXPECT_EQ(manager->contains(path), valid);
        if (!valid) {
            EXPECT_EQ(added.error().domain, "SkipList");
            EXPECT_NE(added.error().message.find(name.shown), std::string::npos) << added.error().message;
        }
    }
    // Several at once: the good ones join, the error names the bad one.
    auto some = manager->addSkipListItems({SkipListItem("/Applications/Bad\xFF.app", false),
                                           SkipListItem("/Applications/Good.app", false)});
    // The batch reports failure yet keeps the valid item, so acceptance is decided per item.
    EXPECT_FALSE(some.ok());
    EXPECT_TRUE(manager->contains("/Applications/Good.app"));

    // A change made afterwards is stored and read back at the next launch.
    manager->addSkipListItem(SkipListItem("/Applications/Later.app", false));
    advance(1);
    // The manager is destroyed and the defaults object recreated; the new manager must read back
    // exactly three entries, Later.app, Good.app and the path of the last hostile name, and not
    // the refused one.
    manager.reset();
    platform::UserDefaults::resetStandardForTesting();
    auto next = makeManager();
    EXPECT_TRUE(next->contains("/Applications/Later.app"));
    EXPECT_TRUE(next->contains("/Applications/Good.app"));
    EXPECT_TRUE(next->contains("/Users/u/Library/Caches/" + hostile::names().back().bytes));
    EXPECT_FALSE(next->contains("/Applications/Bad\xFF.app"));
    EXPECT_EQ(next->cachedItemsArray().size(), 3u);
}

// The system log escapes each line for the terminal, each byte that is not
// UTF-8 as itself: an entry dropped where read reaches it as it is, so that
// two entries differing in such a byte are told apart there.
TEST_F(SkipListManagerTest, AnEntryDroppedWhereReadIsLoggedAsItIs) {
    std::string log;
    // Every log line emitted while the manager is built is appended here; the sink is removed
    // right after construction so no later line reaches the captured text.
    platform::setSystemLogSinkForTesting([&](const std::string& line) { log += line + "\n"; });
    const std::vector<std::string> dropped = {"Rel\xFF.app", "Rel\xFE.app"};
    defaults().setObject(SkipListManager::kOldSkipApplicationsKey, platform::PlistArray{dropped[0], dropped[1]});
    auto manager = makeManager(*defaults().arrayForKey(SkipListManager::kOldSkipApplicationsKey));
    platform::setSystemLogSinkForTesting(nullptr);
    // Each dropped name appears with its bytes unchanged, so the two names that differ in a single
    // byte are both found.
    for (const auto& text : dropped) EXPECT_NE(log.find("\"" + text + "\" names no absolute path"), std::string::npos) << log;
}

TEST_F(SkipListManagerTest, ALegacyPathThatIsNotUtf8KeepsTheLegacyListAndSpoilsNoSave) {
    // The legacy array holds one valid path and one path that is not UTF-8.
    defaults().setObject(SkipListManager::kOldSkipApplicationsKey,
                         platform::PlistArray{"/Applications/Old.app", "/Applications/Bad\xFF.app"});
    auto manager = makeManager(*defaults().arrayForKey(SkipListManager::kOldSkipApplicationsKey));
    EXPECT_TRUE(manager->contains("/Applications/Old.app"));
    EXPECT_FALSE(manager->contains("/Applications/Bad\xFF.app"));
    // The bad path is refused, but the legacy key stays, so the eraser was not called;
    // saveToStorage still succeeds because the refused path never entered the list.
    EXPECT_TRUE(defaults().arrayForKey(SkipListManager::kOldSkipApplicationsKey).has_value());
    EXPECT_TRUE(manager->saveToStorage());
}

}  // namespace
