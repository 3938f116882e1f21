/*
 * Drives full and partial scans through the apps list manager over the fixture's files and checks
 * what ends up in its lists of applications, leftovers and skipped remains. A held extension
 * manager keeps a scan running so that rescan, forced rescan, partial rescan and skip-list
 * requests made meanwhile can be checked. Results are read as "bi:" identifiers, each entry's
 * files as "category:path" strings, the dependency item cache and the report's status history.
 * Observers on the scan-finished and prepare-for-rescan notifications check the lists and the
 * order of events.
 */
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <utility>

#include "ScanTestSupport.h"
#include "catalogue/AddAppsOperation.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/AppsSearch.h"
#include "foundation/AppNotification.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppReport.h"
#include "knowledge/SkipLeftoversManager.h"
#include "platform/Dispatch.h"
#include "settings/UserDefaultsSettings.h"

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

namespace {

// Two applications with their files, the remains of a removed one, Apple's
// own files, a Dock with one of the applications and one application that
// is gone, and a login item.
class ScanDriverTest : public ScanFixture {
protected:
    void SetUp() override {
        ScanFixture::SetUp();
        writeApp("/Applications/Editor.app", "com.example.Editor", "Editor");
        writeFile(home + "/Library/Preferences/com.example.Editor.plist");
        writeFile(home + "/Library/Caches/com.example.Editor/cache.db");
        writeApp(home + "/Applications/Viewer.app", "com.example.Viewer", "Viewer");
        writeFile(home + "/Library/Preferences/com.example.Viewer.plist");
        writeFile(home + "/Library/Preferences/org.gone.Chat.plist");
        writeFile(home + "/Library/Containers/org.gone.Chat/Data/file");
        // The Finder preference file shows up in none of the lists after a full scan.
        writeFile(home + "/Library/Preferences/com.apple.finder.plist");
        // Missing.app is listed in the Dock but never written, for the check that such a tile adds
        // no item.
        writeDock({{"/Applications/Editor.app", "com.example.Editor"}, {"/Applications/Missing.app", "com.example.Missing"}});
        writeLoginItems({{home + "/Applications/Viewer.app", "Viewer"}});
    }

    // Each accessor asks the manager on every call, so a test always reads the lists it holds at
    // that moment.
    std::shared_ptr<AppsList> apps() { return AppsListManager::GetInstance().getList(); }
    std::shared_ptr<AppsList> leftovers() { return AppsListManager::GetInstance().getLeftovers(); }
    std::shared_ptr<AppsList> skipped() { return AppsListManager::GetInstance().getSkipLeftoversList(); }
};

// One scan gives the two applications, the removed application's files as a single leftover entry
// and nothing skipped. Identifiers appear in lowercase "bi:" form, so com.example.Editor is listed
// as bi:com.example.editor.
TEST_F(ScanDriverTest, FullScanFillsTheListsThenPostsScanFinishedOnce) {
    ASSERT_TRUE(runFullScan());
    EXPECT_EQ(finishedScans.load(), 1);
    EXPECT_FALSE(AppsListManager::GetInstance().isScanning());
    EXPECT_TRUE(AppsListManager::GetInstance().isCanPerformActions());

    EXPECT_THAT(idsOf(apps()), ElementsAre("bi:com.example.editor", "bi:com.example.viewer"));
    EXPECT_THAT(idsOf(leftovers()), ElementsAre("bi:org.gone.chat"));
    EXPECT_TRUE(idsOf(skipped()).empty());

    // The Dock tile is matched by path, the login item by bundle identifier.
    EXPECT_THAT(filesOf(entryWithId(apps(), "bi:com.example.editor")),
                ElementsAre("Caches:" + home + "/Library/Caches/com.example.Editor",
                            "Dock Icon:#:DocIcon:/Applications/Editor.app", "Executables:/Applications/Editor.app",
                            "Preferences:" + home + "/Library/Preferences/com.example.Editor.plist"));
    // Each file list is matched in full and in sorted string order, so for the Viewer
    // "Executables" comes before "Login Items" and "Preferences".
    EXPECT_THAT(filesOf(entryWithId(apps(), "bi:com.example.viewer")),
                ElementsAre("Executables:" + home + "/Applications/Viewer.app",
                            "Login Items:#:LoginItem:" + home + "/Applications/Viewer.app",
                            "Preferences:" + home + "/Library/Preferences/com.example.Viewer.plist"));
    // The leftover entry gathers the removed application's container folder and preference file,
    // with no Executables entry since its bundle does not exist.
    EXPECT_THAT(filesOf(entryWithId(leftovers(), "bi:org.gone.chat")),
                ElementsAre("Containers:" + home + "/Library/Containers/org.gone.Chat",
                            "Preferences:" + home + "/Library/Preferences/org.gone.Chat.plist"));
    // A Dock tile of an application the scan did not find adds nothing.
    EXPECT_EQ(AppDependencyItemGenerator::GetInstance().getCachedItemByPath("/Applications/Missing.app"), nullptr);

    // The scan's own status lines, in their order, around those of the search and the engine.
    auto history = AppReport::shared().buildStatusHistory();
    // The search and the engine add their own lines to the history, so only the scan's lines are
    // kept and their relative order checked; the whole history must still start and end with the
    // scan's first and last line.
    std::vector<std::string> mine;
    for (const auto& line : history)
        if (line == "Start scan all items..." || line == "Start scanning..." || line == "Add dock items..." ||
            line == "Add login items..." || line == "Start search extensions..." ||
            line == "End search extensions..." || line == "Scan is finished.")
            mine.push_back(line);
    EXPECT_THAT(mine, ElementsAre("Start scan all items...", "Start scanning...", "Add dock items...",
                                  "Add login items...", "Start search extensions...", "End search extensions...",
                                  "Scan is finished."));
    EXPECT_EQ(history.front(), "Start scan all items...");
    EXPECT_EQ(history.back(), "Scan is finished.");
}

TEST_F(ScanDriverTest, PrepareForRescanIsPostedWhileTheListsStillHoldTheLastScan) {
    ASSERT_TRUE(runFullScan());
    // Stays at -1 if the notification never arrives, which fails the check below.
    int64_t countWhenPosted = -1;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kPrepareForRescanNotificationName),
        [&](const platform::Notification&) { countWhenPosted = apps()->countOfApps(); });
    ASSERT_TRUE(runFullScan());
    // A count of 2 at posting time means the second scan had not yet emptied the lists when it
    // announced itself.
    EXPECT_EQ(countWhenPosted, 2);
    EXPECT_EQ(apps()->countOfApps(), 2);
}

// The held extension manager stops the first scan at the extension search. While it holds, a plain
// rescan is refused, two forced rescans fold into one further scan, and a partial rescan is
// dropped without calling its completion; after release exactly two scans finish with both
// applications listed.
TEST_F(ScanDriverTest, RescanRequestsDuringAScan) {
    auto ext = std::make_shared<HeldExtManager>();
    ScanServices::setExtManager(ext);
    auto& manager = AppsListManager::GetInstance();

    manager.rescan();
    ASSERT_TRUE(manager.isScanning());
    ASSERT_TRUE(ext->isHolding());
    manager.rescan();  // refused: a scan runs
    manager.rescanForced();
    manager.rescanForced();  // still one further scan
    const std::vector<std::string> paths{"/Applications/Editor.app"};
    bool partialCompleted = false;
    manager.refindDependenciesIncludingAppsWithCompletion(paths, [&] { partialCompleted = true; });  // dropped

    ext->release();
    ASSERT_TRUE(waitForFinishedScans(2));
    // A third scan would have started on the main queue by now.
    EXPECT_FALSE(manager.isScanning());
    EXPECT_EQ(finishedScans.load(), 2);
    EXPECT_FALSE(partialCompleted);
    EXPECT_EQ(apps()->countOfApps(), 2);
}

// A view that adds applications when a scan ends starts its partial rescan
// before the manager looks at a forced request: the request waits for the end
// of that rescan and is not lost.
TEST_F(ScanDriverTest, AForcedRescanWaitsForAPartialRescanStartedAtTheEndOfAScan) {
    auto ext = std::make_shared<HeldExtManager>();
    ScanServices::setExtManager(ext);
    auto& manager = AppsListManager::GetInstance();
    bool added = false;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kScanFinishedNotificationName), [&](const platform::Notification&) {
            // std::exchange sets added and returns its old value, so the scan-finished posts of
            // the partial and forced scans return here without starting another rescan.
            if (std::exchange(added, true)) return;
            manager.refindDependenciesIncludingAppsWithCompletion({"/Applications/Editor.app"}, nullptr);
        });

    manager.rescan();
    ASSERT_TRUE(ext->isHolding());
    manager.rescanForced();
    ext->release();
    ASSERT_TRUE(waitForFinishedScans(3));
    EXPECT_TRUE(added);
    EXPECT_FALSE(manager.isScanning());
    // The history's first line names the latest scan's kind, so this shows the last of the three
    // scans was the full one.
    EXPECT_EQ(AppReport::shared().buildStatusHistory().front(), "Start scan all items...");
    EXPECT_EQ(apps()->countOfApps(), 2);
}

// Refuses every scan start, so neither rescan nor rescanForced starts a scan.
class RefusingDelegate : public AppsListManagerDelegate {
public:
    bool isPossibleToStartScanForAppsListManager(AppsListManager&) override { return false; }
};

TEST_F(ScanDriverTest, NoScanWhileTheDelegateSaysNo) {
    auto delegate = std::make_shared<RefusingDelegate>();
    auto& manager = AppsListManager::GetInstance();
    manager.setDelegate(delegate);
    manager.rescan();
    manager.rescanForced();
    EXPECT_FALSE(manager.isScanning());
    // Runs anything deferred to the main queue before counting, so a scan started late would still
    // be seen.
    platform::drainMainQueue();
    EXPECT_EQ(finishedScans.load(), 0);
}

// The skip list holds the removed Chat application before the scans. A restore asked for during a
// scan is not applied by a one-second retry while the scan runs, the scan ends with the entry
// still skipped, and the next tick after the scan moves it back to leftovers.
TEST_F(ScanDriverTest, ModelChangeRequestedDuringAScanAppliesAtTheNextRetry) {
    auto identifier = DomainBundleIdentifier::initWithBundleId("org.gone.Chat");
    UserDefaultsSettings::GetInstance().skipLeftoversManager().addDomainIdentifierWithName(identifier, "Chat");
    ASSERT_TRUE(runFullScan());
    ASSERT_THAT(idsOf(skipped()), ElementsAre("bi:org.gone.chat"));

    auto ext = std::make_shared<HeldExtManager>();
    ScanServices::setExtManager(ext);
    auto& manager = AppsListManager::GetInstance();
    manager.rescan();
    ASSERT_TRUE(manager.isScanning());
    manager.restoreFromSkipListLeftoverWithIdentifier(identifier);
    clock->advance(platform::Seconds(1));  // a retry while the scan still runs
    platform::drainMainQueue();

    ext->release();
    ASSERT_TRUE(waitForFinishedScans(2));
    // The scan put the remains back among the skipped ones; the request still waits for its timer.
    EXPECT_THAT(idsOf(skipped()), ElementsAre("bi:org.gone.chat"));
    EXPECT_TRUE(idsOf(leftovers()).empty());

    // The first tick after the scan has finished applies the waiting restore.
    clock->advance(platform::Seconds(1));
    platform::drainMainQueue();
    EXPECT_TRUE(idsOf(skipped()).empty());
    EXPECT_THAT(idsOf(leftovers()), ElementsAre("bi:org.gone.chat"));
}

// Putting the Editor bundle on the skip list takes its Executables file out of the entry; a
// preference path is not a bundle, so the entry's files stay the same.
TEST_F(ScanDriverTest, BundlePutOnTheSkipListLeavesItsEntries) {
    ASSERT_TRUE(runFullScan());
    auto& manager = AppsListManager::GetInstance();
    auto editor = entryWithId(apps(), "bi:com.example.editor");
    manager.removeFromModelBundleWithPathAfterAddToSkipList("/Applications/Editor.app");
    // editor was fetched before the call, so this checks that the same entry lost the bundle's
    // file.
    for (const auto& file : filesOf(editor)) EXPECT_NE(file, "Executables:/Applications/Editor.app");
    // A path that is not a bundle is left alone.
    const auto before = filesOf(editor);
    manager.removeFromModelBundleWithPathAfterAddToSkipList(home + "/Library/Preferences/com.example.Editor.plist");
    EXPECT_EQ(filesOf(editor), before);
}

TEST_F(ScanDriverTest, RemainsOnTheSkipListComeBackSkippedAndCanBeRestored) {
    ASSERT_TRUE(runFullScan());
    auto& manager = AppsListManager::GetInstance();
    auto remains = entryWithId(leftovers(), "bi:org.gone.chat");
    ASSERT_NE(remains, nullptr);
    // The context menu: onto the skip list, then out of the model.
    UserDefaultsSettings::GetInstance().skipLeftoversManager().addDomainIdentifierWithName(remains->domainIdentifier(),
                                                                                           "org.gone.chat");
    manager.removeFromModelAppItem(remains);
    // An entry whose identifier is on the skip list is moved to the skipped list rather than
    // deleted.
    EXPECT_EQ(remains->getList(), skipped());

    ASSERT_TRUE(runFullScan());
    EXPECT_TRUE(idsOf(leftovers()).empty());
    EXPECT_THAT(idsOf(skipped()), ElementsAre("bi:org.gone.chat"));
    // Lookup by identifier does not find entries held in the skipped list.
    EXPECT_EQ(manager.appByIdentifier(remains->domainIdentifier()), nullptr);

    // The restore moves the entry back to leftovers at once, with no scan in between.
    manager.restoreFromSkipListLeftoverWithIdentifier(remains->domainIdentifier());
    EXPECT_THAT(idsOf(leftovers()), ElementsAre("bi:org.gone.chat"));
    EXPECT_TRUE(idsOf(skipped()).empty());
}

// Before any scan, a restore and an add operation with a completion are both held, and a
// one-second tick runs nothing; after the first full scan the next tick runs the add operation's
// completion.
TEST_F(ScanDriverTest, GuardedChangesWaitUntilTheFirstScanWasPrepared) {
    auto& manager = AppsListManager::GetInstance();
    auto identifier = DomainBundleIdentifier::initWithBundleId("org.gone.chat");
    manager.restoreFromSkipListLeftoverWithIdentifier(identifier);
    bool ran = false;
    manager.getAddAppsOpertion().addTaskForPathAndUninstallOrResetTurnOnSelectedFilterWithCompletion(
        "/Applications/Editor.app", false, false, false, [&](bool) { ran = true; });
    manager.performAddAppsOperation();
    clock->advance(platform::Seconds(1));
    platform::drainMainQueue();
    EXPECT_FALSE(ran);

    ASSERT_TRUE(runFullScan());
    clock->advance(platform::Seconds(1));
    platform::drainMainQueue();
    EXPECT_TRUE(ran);
}

// A partial rescan adds Newcomer.app. Its completion runs after scanning has ended and before the
// scan-finished observer, the new entry is listed, and the selection set on the Editor preference
// item before the rescan is still set afterwards while the cache item stays unselected.
TEST_F(ScanDriverTest, PartialRescanKeepsTheSelectionAndCallsItsCompletionBeforeScanFinished) {
    ASSERT_TRUE(runFullScan());
    auto& manager = AppsListManager::GetInstance();
    auto editor = entryWithId(apps(), "bi:com.example.editor");
    ASSERT_NE(editor, nullptr);
    const std::string prefs = home + "/Library/Preferences/com.example.Editor.plist";
    const std::string cache = home + "/Library/Caches/com.example.Editor";
    AppDependencyItemGenerator::GetInstance().getCachedItemByPath(prefs)->setSelection(true);

    writeApp("/opt/Other/Newcomer.app", "com.example.Newcomer", "Newcomer");
    std::vector<std::string> order;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kScanFinishedNotificationName), [&](const platform::Notification&) { order.push_back("finished"); });
    const int before = finishedScans.load();
    manager.refindDependenciesIncludingAppsWithCompletion({"/opt/Other/Newcomer.app"}, [&] {
        // Records whether the manager still reported scanning when the completion ran; only
        // "completion" is accepted below.
        order.push_back(manager.isScanning() ? "completion while scanning" : "completion");
    });
    ASSERT_TRUE(manager.isScanning());
    ASSERT_TRUE(waitForFinishedScans(before + 1));
    EXPECT_THAT(order, ElementsAre("completion", "finished"));

    EXPECT_NE(entryWithId(apps(), "bi:com.example.newcomer"), nullptr);
    auto& generator = AppDependencyItemGenerator::GetInstance();
    auto prefsItem = generator.getCachedItemByPath(prefs);
    auto cacheItem = generator.getCachedItemByPath(cache);
    ASSERT_NE(prefsItem, nullptr);
    ASSERT_NE(cacheItem, nullptr);
    EXPECT_TRUE(prefsItem->isSelectedForRemove());
    EXPECT_FALSE(cacheItem->isSelectedForRemove());
    // The history restarts with each scan, so after this partial rescan it starts with the partial
    // rescan's own first line.
    EXPECT_EQ(AppReport::shared().buildStatusHistory().front(), "Refind dependencies including apps...");
}

// Editor's path resolves to its plain entry, each Suite application to its own entry that is not a
// group container and has a parent, and an unknown path to null; appsInFolder returns both Suite
// applications, and Editor counts as a visible application but not as a visible leftover.
TEST_F(ScanDriverTest, LookUpByBundlePathPrefersAPlainEntryToAGroup) {
    writeApp("/Applications/Suite/One.app", "com.suite.One", "One");
    writeApp("/Applications/Suite/Two.app", "com.suite.Two", "Two");
    ASSERT_TRUE(runFullScan());
    auto& manager = AppsListManager::GetInstance();

    auto editor = manager.findAppItemByAppPath("/Applications/Editor.app");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->domainIdentifier()->uniqueIdentifier(), "bi:com.example.editor");
    auto one = manager.findAppItemByAppPath("/Applications/Suite/One.app");
    ASSERT_NE(one, nullptr);
    EXPECT_FALSE(one->isGroupContainer());
    EXPECT_NE(one->parent(), nullptr);
    EXPECT_EQ(manager.findAppItemByAppPath("/Applications/Nothing.app"), nullptr);

    EXPECT_TRUE(manager.isVisibleApp(editor));
    EXPECT_FALSE(manager.isVisibleLeftover(editor));
    auto inSuite = manager.appsInFolder("/Applications/Suite");
    EXPECT_EQ(inSuite.size(), 2u);
}

}  // namespace
