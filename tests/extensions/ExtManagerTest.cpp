/*
 * Tests the shared extension manager and the sources built on it. The manager holds eight groups,
 * three of which stay hidden until shown, and hiding a group also drops its items from selection
 * counts, the removal list, the extension count and select-all. A refresh visits the groups in a
 * fixed order that differs from their display order; the test reads that order from the report's
 * status history and the dependency search repeats it. Other checks cover the bundle-identifier
 * source, skip-list entries and newest-item counts.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/ScanServices.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "leftovers/ExtensionBundleIDsSource.h"
#include "removal/ExtensionRemoveListSource.h"
#include "extensions/ExtensionsSummarySource.h"
#include "extensions/ExtGroups.h"
#include "extensions/ExtManager.h"
#include "extensions/LaunchAgentExtItem.h"
#include "extensions/SelectionAccess.h"
#include "ExtTestSupport.h"
#include "leftovers/AppReport.h"
#include "leftovers/ExtensionBundleIDsSource.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"
#include "removal/ExtensionRemoveListSource.h"
#include "review/RemoveDisplayExtensionSources.h"
#include "settings/DiskAccessRestoreManager.h"
#include "settings/ExtSkipList.h"
#include "settings/UserDefaultsSettings.h"

namespace {

class ExtManagerTest : public ExtFixture {
protected:
    // Names of the visible groups only, in display order.
    static std::vector<std::string> visibleNames() {
        std::vector<std::string> names;
        for (const auto& group : ExtManager::sharedManager().extGroups()->items()) names.push_back(group->name());
        return names;
    }
    // Passing true also finds hidden groups, which the tests need for the core groups.
    static std::shared_ptr<GenericExtGroup> group(ExtGroupType type) {
        return ExtManager::sharedManager().extGroups()->findGroupWithTypeIncludeHidden(type, true);
    }
    // An item of the group, added and selected.
    std::shared_ptr<GenericExtItem> selectedItem(ExtGroupType type, const std::string& path) {
        root.write(path, "data");
        auto item = addedItem(group(type), path);
        SelectionAccess select(true, nullptr);
        select.allowToChangeSelection();
        item->applySelectionStateWithAccess(select);
        return item;
    }
};

TEST_F(ExtManagerTest, AFirstStartShowsTheFiveGroupsThatAreNotCoreWithTheirContentFolders) {
    auto& manager = ExtManager::sharedManager();
    // Preference Panes, Internet Plugins and Widgets are hidden at first start, leaving five
    // visible groups out of the eight.
    EXPECT_EQ(visibleNames(), (std::vector<std::string>{"Launch Agents", "Login Items", "Installations",
                                                        "Web Browser Extensions", "Screen Savers"}));
    ASSERT_EQ(manager.extGroups()->allGroupsIncludeHidden().size(), 8u);
    // Each group's content folder. Browser extensions have none, and Installations use the home
    // folder itself.
    const std::pair<ExtGroupType, std::optional<std::string>> folders[] = {
        {ExtGroupTypeLaunchAgents, home + "/Library/LaunchAgents"},
        {ExtGroupTypeLoginItems, "/Applications"},
        {ExtGroupTypeInternetPlugins, home + "/Library/Internet Plug-Ins"},
        {ExtGroupTypeWidgets, home + "/Library/Widgets"},
        {ExtGroupTypeScreenSavers, home + "/Library/Screen Savers"},
        {ExtGroupTypeBrowserExtensions, std::nullopt},
        {ExtGroupTypePreferencePanes, home + "/Library/PreferencePanes"},
        {ExtGroupTypeInstallations, home},
    };
    for (const auto& [type, folder] : folders) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(group(type));
        EXPECT_EQ(group(type)->contentPath(), folder);
    }
    // The None type creates no group.
    EXPECT_EQ(ExtManager::createGroupWithType(ExtGroupTypeNone, std::nullopt), nullptr);
    auto* groups = manager.extGroups().get();
    // An index equal to the count, or a negative index, gives nullptr rather than a group.
    EXPECT_EQ(groups->groupAtIndex(groups->count()), nullptr);
    EXPECT_EQ(groups->groupAtIndex(-1), nullptr);
    // The hidden Widgets group has no visible index; Screen Savers is the fifth visible group, at
    // index 4.
    EXPECT_EQ(groups->indexOfGroup(group(ExtGroupTypeWidgets)), std::nullopt);
    EXPECT_EQ(groups->indexOfGroup(group(ExtGroupTypeScreenSavers)), 4);
}

TEST_F(ExtManagerTest, TheSavedSettingShowsTheCoreGroupsFromTheStart) {
    // With the saved setting on, all eight groups are visible from the start.
    UserDefaultsSettings::GetInstance().setShownCoreExtensions(true);
    EXPECT_EQ(ExtManager::sharedManager().extGroups()->count(), 8);
}

TEST_F(ExtManagerTest, HiddenCoreGroupsNeverCountNorKeepASelectionNorReachARemoval) {
    auto& manager = ExtManager::sharedManager();
    auto groups = manager.extGroups();
    // Showing the core groups appends them after the first five, in the order listed.
    groups->setCoreGroupsHidden(false);
    EXPECT_EQ(visibleNames(), (std::vector<std::string>{"Launch Agents", "Login Items", "Installations",
                                                        "Web Browser Extensions", "Screen Savers", "Preference Panes",
                                                        "Internet Plugins", "Widgets"}));
    auto saver = selectedItem(ExtGroupTypeScreenSavers, home + "/Library/Screen Savers/Flurry.saver");
    auto widget = selectedItem(ExtGroupTypeWidgets, home + "/Library/Widgets/Clock.wdgt");
    auto pane = selectedItem(ExtGroupTypePreferencePanes, home + "/Library/PreferencePanes/Tool.prefPane");
    // All three items count while their groups are visible.
    EXPECT_EQ(manager.countOfSelectedItems(), 3);
    EXPECT_EQ(manager.countOfExtensions(), 3);
    ASSERT_EQ(manager.buildRemoveList().size(), 3u);

    // Hiding deselects the items of the hidden groups and keeps the Screen Savers selection.
    groups->setCoreGroupsHidden(true);
    EXPECT_FALSE(widget->isSelected());
    EXPECT_FALSE(pane->isSelected());
    EXPECT_TRUE(saver->isSelected());
    EXPECT_EQ(manager.countOfSelectedItems(), 1);
    EXPECT_EQ(manager.countOfExtensions(), 1);
    EXPECT_EQ(manager.buildRemoveList(), (std::vector<std::shared_ptr<GenericExtItem>>{saver}));
    // The removal run's collector sees the same list.
    // The removal run's collector and the selection summary see the same
    // list, each entry with its size.
    auto source = ExtensionRemoveListSource::shared();
    ASSERT_TRUE(source);
    auto ticked = source->buildRemoveList();
    ASSERT_EQ(ticked.size(), 1u);
    // Each entry of the source's list carries a size, and the test checks that size against the
    // item's own.
    auto sized = std::dynamic_pointer_cast<ExtItemRemoveDisplaySource>(ticked[0]);
    ASSERT_TRUE(sized);
    EXPECT_TRUE(sized->totalSizeCalculated());
    EXPECT_EQ(sized->totalSize(), int64_t(saver->totalSize()));
    RecordingSink sink;
    ticked[0]->addRepresentationToRemoveDisplayInfo(sink);
    EXPECT_EQ(sink.items.size(), 1u);
    // The scan summary counts the visible groups' items; a hidden group
    // still tells its size.
    auto summary = ExtensionsSummarySource::shared();
    ASSERT_TRUE(summary);
    // The summary counts only visible groups' items, yet still lists all eight groups.
    EXPECT_EQ(summary->countOfExtensions(), 1);
    EXPECT_EQ(summary->allGroupsIncludeHidden().size(), 8u);
    // With false, hidden groups are not returned; with true, the hidden Widgets group is found and
    // still reports its item count and size.
    EXPECT_EQ(summary->findGroupWithTypeIncludeHidden(ExtGroupTypeWidgets, false), nullptr);
    auto widgets = summary->findGroupWithTypeIncludeHidden(ExtGroupTypeWidgets, true);
    ASSERT_TRUE(widgets);
    EXPECT_EQ(widgets->countOfItems(), 1);
    EXPECT_EQ(widgets->totalSize(), widget->totalSize());
    EXPECT_TRUE(widgets->totalSizeCalculated());

    // An item of a hidden group cannot be selected by the group's select-all either.
    auto access = group(ExtGroupTypeWidgets)->buildSelectionChangeAccessForSelect(true);
    access->allowToChangeSelection();
    group(ExtGroupTypeWidgets)->selectAllUsingSelectionAccess(*access);
    EXPECT_EQ(manager.countOfSelectedItems(), 1);
    EXPECT_EQ(manager.buildRemoveList().size(), 1u);
}

TEST_F(ExtManagerTest, SettingTheSameHiddenStateAgainChangesNothing) {
    auto groups = ExtManager::sharedManager().extGroups();
    auto counter = std::make_shared<GroupCounter>();
    group(ExtGroupTypeWidgets)->listeners().add(counter);
    // The core groups are already hidden, so this call sends no will-change notice and five groups
    // stay visible.
    groups->setCoreGroupsHidden(true);
    EXPECT_EQ(counter->willChange, 0);
    EXPECT_EQ(groups->count(), 5);
    // The first real change sends exactly one notice; repeating the same state sends none.
    groups->setCoreGroupsHidden(false);
    EXPECT_EQ(counter->willChange, 1);
    groups->setCoreGroupsHidden(false);
    EXPECT_EQ(counter->willChange, 1);
}

TEST_F(ExtManagerTest, TheRefreshChainVisitsTheGroupsInItsFixedOrderAndReachesItsEnd) {
    auto& manager = ExtManager::sharedManager();
    bool refreshed = false;
    manager.refreshGroupsWithCompletion([&] { refreshed = true; });
    // The first group of the chain is at work.
    EXPECT_TRUE(group(ExtGroupTypePreferencePanes)->isScanning());
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return refreshed; }, 30));
    for (const auto& g : manager.extGroups()->allGroupsIncludeHidden()) EXPECT_FALSE(g->isScanning()) << g->name();
    bool searched = false;
    // The dependency search completes inside the call here, with no main-queue pumping.
    manager.searchDependenciesWithCompletion([&] { searched = true; });
    EXPECT_TRUE(searched);
    // The refresh order runs Preference Panes, Internet Plugins, Launch Agents, Login Items,
    // Widgets, Screen Savers, Web Browser Extensions, then Installations last. The dependency step
    // repeats that order, and the browsers are searched one after another within the
    // browser-extension group.
    EXPECT_EQ(AppReport::shared().buildStatusHistory(),
              (std::vector<std::string>{
                  "Start refresh extensions...", "Start refresh Preference Panes...",
                  "Start refresh Internet Plugins...", "Start refresh Launch Agents...", "Start refresh Login Items...",
                  "Start refresh Widgets...", "Start refresh Screen Savers...",
                  "Start refresh Web Browser Extensions...",
                  // The browsers, one after the other; only Opera's scanner
                  // looks into a folder without a profile list.
                  "Start search extensions of Safari...", "End search extensions of Safari...",
                  "Start search extensions of Chrome...", "End search extensions of Chrome...",
                  "Start search extensions of Firefox...", "End search extensions of Firefox...",
                  "Start search extensions of Opera...",
                  "Start enumeration /Users/tester/Library/Application Support/com.operasoftware.Opera/Extensions ...",
                  "End enumeration /Users/tester/Library/Application Support/com.operasoftware.Opera/Extensions ...",
                  "End search extensions of Opera...", "Start refresh Installations...",
                  "End refresh extensions...", "Add some dependencies to Preference Panes...",
                  "Add some dependencies to Internet Plugins...", "Add some dependencies to Launch Agents...",
                  "Add some dependencies to Login Items...", "Add some dependencies to Widgets...",
                  "Add some dependencies to Screen Savers...", "Add some dependencies to Web Browser Extensions...",
                  "Add some dependencies to Installations..."}));
}

TEST_F(ExtManagerTest, WithoutAccessToTheHomeFolderEveryGroupEndsItsRefreshAtOnce) {
    // With the disk-access state reset, the refresh completes before the call returns, and no
    // group is left scanning.
    DiskAccessRestoreManager::resetForTesting();
    auto& manager = ExtManager::sharedManager();
    bool refreshed = false;
    manager.refreshGroupsWithCompletion([&] { refreshed = true; });
    EXPECT_TRUE(refreshed);
    for (const auto& g : manager.extGroups()->allGroupsIncludeHidden()) EXPECT_FALSE(g->isScanning()) << g->name();
}

TEST_F(ExtManagerTest, TheManagerTakesItsPlaceInTheScanAndInTheBundleIdentifierSearch) {
    auto& manager = ExtManager::sharedManager();
    auto service = ScanServices::extManager();
    bool refreshed = false;
    // Preparing marks Installations as scanning before any refresh has started.
    service->prepareForFutureRefresh();
    EXPECT_TRUE(group(ExtGroupTypeInstallations)->isScanning());
    service->refreshGroupsWithCompletion([&] { refreshed = true; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return refreshed; }, 30));

    // Every item's identifier, a skipped item's included.
    const std::string agent = home + "/Library/Screen Savers/Agent.saver";
    const std::string skipped = home + "/Library/Screen Savers/Skipped.saver";
    writeBundle(agent, {{"CFBundleIdentifier", "com.example.agent"}});
    writeBundle(skipped, {{"CFBundleIdentifier", "com.example.skipped"}});
    auto skippedItem = addedItem(group(ExtGroupTypeScreenSavers), skipped);
    // The skipped item is added to the skip list before the second item exists; the order of the
    // identifiers checked below follows the items themselves.
    ASSERT_TRUE(manager.skipList()->addExtItem(skippedItem));
    addedItem(group(ExtGroupTypeScreenSavers), agent);
    std::vector<std::string> identifiers;
    ExtensionBundleIDsSource::shared()->enumerateExtensionBundleIDs(
        [&](const std::string& identifier) { identifiers.push_back(identifier); });
    // A skipped item's identifier is still handed out.
    EXPECT_EQ(identifiers, (std::vector<std::string>{"com.example.agent", "com.example.skipped"}));

    // A job running a program of an application on the disk is that
    // application's, so its label raises no remains of its own; a job whose
    // application is gone still gives its label.
    writeBundle("/Applications/Sync.app", {{"CFBundleIdentifier", "com.acme.sync"}});
    const std::string agents = home + "/Library/LaunchAgents";
    root.mkdir(agents);
    // One job runs a program inside an application that is on the disk; the other points into an
    // application that is absent.
    const std::pair<std::string, std::string> jobs[] = {{"com.acme.syncd", "/Applications/Sync.app/Contents/MacOS/Sync"},
                                                         {"com.gone.helper", "/Applications/Gone.app/Contents/MacOS/Gone"}};
    for (const auto& [label, program] : jobs) {
        const std::string path = agents + "/" + label + ".plist";
        ASSERT_TRUE(platform::writePropertyList(
            path, platform::PlistValue(platform::PlistDict{{"Label", label}, {"ProgramArguments", platform::PlistArray{program}}})));
        auto item = GenericExtItem::initWithGroupEnableStateAndContentPath<LaunchAgentExtItem>(
            group(ExtGroupTypeLaunchAgents), true, path);
        group(ExtGroupTypeLaunchAgents)->addItem(item);
        // Each job item's measurements are awaited before the identifiers are read.
        ASSERT_TRUE(waitForSizes({item}));
    }
    identifiers.clear();
    ExtensionBundleIDsSource::shared()->enumerateExtensionBundleIDs(
        [&](const std::string& identifier) { identifiers.push_back(identifier); });
    // The job whose program belongs to an application on disk gives no label; the job whose
    // application is gone gives its label once.
    EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), "com.acme.syncd"), 0);
    EXPECT_EQ(std::count(identifiers.begin(), identifiers.end(), "com.gone.helper"), 1);

    // A stored skip-list entry without its live item shows its group's image.
    auto stored = ExtSkipItem::initWithInfo({{"groupId", "1la"}, {"uniqueIdentifier", "1la:/x.plist"}});
    ASSERT_TRUE(stored->icon());
    EXPECT_EQ(stored->icon()->imageName, "ext_launchagent_icon");
}

TEST_F(ExtManagerTest, NewestExtensionsAreCountedOverTheVisibleGroups) {
    auto groups = ExtManager::sharedManager().extGroups();
    groups->setCoreGroupsHidden(false);
    auto saver = selectedItem(ExtGroupTypeScreenSavers, home + "/Library/Screen Savers/A.saver");
    auto widget = selectedItem(ExtGroupTypeWidgets, home + "/Library/Widgets/B.wdgt");
    saver->setIsNewest(true);
    widget->setIsNewest(true);
    // Both newest items count while their groups are visible.
    EXPECT_EQ(groups->countOfNewestItems(), 2);
    // A group holding newest items switches to newest sort, while a group without any keeps kind
    // sort.
    groups->processNewestItems();
    EXPECT_EQ(group(ExtGroupTypeScreenSavers)->sortType(), ExtSortNewest);
    EXPECT_EQ(group(ExtGroupTypeLaunchAgents)->sortType(), ExtSortKind);

    groups->setCoreGroupsHidden(true);
    // Once hidden, the Widgets group reports no newest items, so the overall count drops to one.
    EXPECT_EQ(group(ExtGroupTypeWidgets)->countOfNewestItems(), 0);
    EXPECT_EQ(groups->countOfNewestItems(), 1);
    // Marking all items as new leaves the count at one here.
    groups->processAllItemsAsNew();
    EXPECT_EQ(groups->countOfNewestItems(), 1);
    groups->resetCountOfNewestItems();
    EXPECT_EQ(groups->countOfNewestItems(), 0);
}

}  // namespace
