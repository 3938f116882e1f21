/*
 * Checks AppsList, the lists AppsListManager keeps for installed applications, for leftovers
 * ("remains") and for skipped leftovers, together with AppsListSorter and SingleAppItem entries.
 * reset() runs before and after each test. It drains the main queue and resets defaults, settings,
 * paths, size calculation, the dependency-item cache and the manager. item() creates a file under
 * the temporary root if needed and takes its dependency item from the generator. add() puts that
 * item into an entry's group, and such group changes are what move entries between lists or out of
 * them. RecordingListener shows that callbacks arrive later, on the main queue.
 */
#include <gtest/gtest.h>

#include <deque>

#include "ScanTestSupport.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "catalogue/AppsListSorter.h"
#include "catalogue/SingleAppItem.h"
#include "foundation/FileItem.h"
#include "foundation/FileItemData.h"
#include "foundation/PathsGenerator.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/SizeCalculation.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/UserDefaults.h"
#include "settings/UserDefaultsSettings.h"
#include "support/TempRoot.h"

namespace {

// Keeps added and removed entries in the order they arrive and counts list changes; remove-list
// changes are ignored.
class RecordingListener : public AppsListListener {
public:
    void onAppsListChanged(const std::shared_ptr<AppsList>&) override { ++changes; }
    void onAddedItemToList(const AppsContainerPtr& e, const std::shared_ptr<AppsList>&) override { added.push_back(e); }
    void onRemovedItemFromList(const AppsContainerPtr& e, const std::shared_ptr<AppsList>&) override {
        removed.push_back(e);
    }
    void onRemoveListChangedForList(const std::shared_ptr<AppsList>&) override {}
    int changes = 0;
    std::vector<AppsContainerPtr> added, removed;
};

class AppsListTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    void reset() {
        platform::drainMainQueue();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
        PathsGenerator::resetForTesting();
        SizeCalculation::GetInstance().cancelAllCalculations();
        // Size jobs go to the queue given here; the sizes these tests compare are set by setSize.
        SizeCalculation::GetInstance().setWorkQueueForTesting(std::make_shared<IdleQueue>());
        AppDependencyItemGenerator::GetInstance().clearCache();
        AppsListManager::resetForTesting();
    }
    AppsListManager& manager() { return AppsListManager::GetInstance(); }
    static DomainIdentifierPtr id(const std::string& bundleId) { return DomainBundleIdentifier::initWithBundleId(bundleId); }

    // The generator's cache makes a second call for the same path return the item already added,
    // which setSize and removal rely on.
    std::shared_ptr<AppDependencyItem> item(const std::string& path) {
        if (!platform::fileInfo(path)) root.write(path, "data");
        auto node = FileItem::createTreeForPathWithDeep(path, 0);
        return AppDependencyItemGenerator::GetInstance().createWithDepItem(
            DepFileItem::initWithFileItemWithGroup(node, APP_DEP_GROUP_CACHES));
    }
    void add(const AppsContainerPtr& entry, const std::string& path, APP_DEPENDENCY_GROUP_TYPE type) {
        entry->getDependencies()->addDependencyItemToGroup(item(path), type);
    }
    static void setSize(const std::shared_ptr<AppDependencyItem>& i, uint64_t size) {
        i->getFileItemData()->onSizeCalculated(size);
    }
    // An application in the applications list with a sized executable.
    AppsContainerPtr installed(const std::string& bundleId, uint64_t size) {
        auto entry = manager().getList()->addAppWithIdentifier(id(bundleId));
        const std::string path = "/Applications/" + bundleId + ".app";
        add(entry, path, APP_DEP_GROUP_EXECUTABLES);
        setSize(item(path), size);
        return entry;
    }

    TempRoot root;
};

TEST_F(AppsListTest, RemainsMergeIntoTheEntryOfANewlyInstalledApplication) {
    auto listener = std::make_shared<RecordingListener>();
    manager().getList()->setListener(listener);
    auto remains = manager().getLeftovers()->addAppWithIdentifier(id("com.example.app"));
    add(remains, "/Users/tester/Library/Caches/com.example.app", APP_DEP_GROUP_CACHES);
    add(remains, "/Users/tester/Library/Preferences/com.example.app.plist", APP_DEP_GROUP_PREFERENCES);
    // The remains entry holds two files, a cache and a preference list.
    ASSERT_EQ(manager().getLeftovers()->countOfApps(), 1);

    auto app = manager().getList()->addAppWithIdentifier(id("com.example.app"));
    // Giving an application entry with the same identifier its executable takes the remains out of
    // the leftovers list.
    add(app, "/Applications/App.app", APP_DEP_GROUP_EXECUTABLES);
    EXPECT_EQ(manager().getLeftovers()->countOfApps(), 0);
    EXPECT_NE(app, remains);
    EXPECT_FALSE(app->isLeftover());
    EXPECT_EQ(app->getList(), manager().getList());
    // The remains' groups join the new entry, with Executables first.
    EXPECT_EQ(app->getDependencies()->buildOrderedNamesOfGroups(),
              (std::vector<std::string>{"Executables", "Caches", "Preferences"}));
    // A second add with the same identifier returns the existing entry.
    EXPECT_EQ(manager().getList()->addAppWithIdentifier(id("com.example.app")), app);  // found again, not made

    EXPECT_TRUE(listener->added.empty());  // told later, on the main queue
    platform::drainMainQueue();
    EXPECT_EQ(listener->added, std::vector<AppsContainerPtr>{app});
}

TEST_F(AppsListTest, AnEntryWithoutFilesLeavesItsList) {
    auto listener = std::make_shared<RecordingListener>();
    auto list = manager().getLeftovers();
    list->setListener(listener);
    auto remains = list->addAppWithIdentifier(id("com.example.gone"));
    add(remains, "/Users/tester/Library/Caches/gone", APP_DEP_GROUP_CACHES);
    auto impostor = SingleAppItem::initWithIdentifier(id("com.example.gone"));
    // The impostor has the same identifier but is a different object, so the list keeps its entry.
    list->removeFromModelAppItem(impostor);  // not the stored object
    EXPECT_EQ(list->countOfApps(), 1);

    // Removing the entry's only file removes the entry from its list and clears its list pointer.
    remains->getDependencies()->removeItemFromGroupWithName(item("/Users/tester/Library/Caches/gone"), "Caches");
    EXPECT_EQ(list->countOfApps(), 0);
    EXPECT_FALSE(remains->getList());
    platform::drainMainQueue();
    EXPECT_EQ(listener->removed, std::vector<AppsContainerPtr>{remains});
}

TEST_F(AppsListTest, StoredSortTypeAndNewestFirst) {
    auto& defaults = platform::UserDefaults::standard();
    struct Case {
        std::optional<platform::PlistValue> stored;
        SORT_TYPE expected;
    };
    // Only the stored integer 4 is taken. A missing key, 9, -1 and the string "4" all fall back to
    // 2.
    const Case cases[] = {{std::nullopt, 2}, {platform::PlistValue(9), 2}, {platform::PlistValue("4"), 2},
                          {platform::PlistValue(-1), 2}, {platform::PlistValue(4), 4}};
    auto list = manager().getList();
    for (const auto& c : cases) {
        if (c.stored) defaults.setObject("KEY_appsSortType_1", *c.stored);
        else defaults.removeObject("KEY_appsSortType_1");
        EXPECT_EQ(list->displaySortType(), c.expected);
    }

    list->setDisplaySortType(7);
    EXPECT_EQ(list->displaySortType(), 7);
    EXPECT_EQ(defaults.integerForKey("KEY_appsSortType_1"), 4);  // newest first is never stored
    // Clearing the list drops sort type 7 and returns to the stored 4.
    list->removeAllAppsFromModel();
    EXPECT_EQ(list->displaySortType(), 4);
    list->setDisplaySortType(3);
    EXPECT_EQ(list->displaySortType(), 3);
    // Any other type is stored, unlike 7.
    EXPECT_EQ(defaults.integerForKey("KEY_appsSortType_1"), 3);
}

TEST_F(AppsListTest, RootEntriesInTheChosenOrder) {
    auto small = installed("com.example.small", 10);
    auto large = installed("com.example.large", 1000);
    auto medium = installed("com.example.medium", 100);
    auto list = manager().getList();
    // Sort type -1 yields all three entries; their order is not checked.
    EXPECT_EQ(list->getAppsWithSort(-1).size(), 3u);
    // Type 2 orders by size, largest first: 1000, 100, 10. Type 3 is the reverse. Type 7 is empty
    // because no entry is marked newest.
    EXPECT_EQ(list->getAppsWithSort(2), (std::vector<AppsContainerPtr>{large, medium, small}));
    EXPECT_EQ(list->getAppsWithSort(3), (std::vector<AppsContainerPtr>{small, medium, large}));
    EXPECT_TRUE(list->getAppsWithSort(7).empty());

    // A file that arrives later, and its size, reorder the cached order.
    add(small, "/Users/tester/Library/Caches/big", APP_DEP_GROUP_CACHES);
    // The 5000-byte cache alone outweighs large's 1000, so small moves to the front.
    setSize(item("/Users/tester/Library/Caches/big"), 5000);
    EXPECT_EQ(list->getAppsWithSort(2), (std::vector<AppsContainerPtr>{small, large, medium}));
}

TEST_F(AppsListTest, NewestCounterFollowsTheMarksOfHeldEntries) {
    auto list = manager().getLeftovers();
    auto a = list->addAppWithIdentifier(id("com.example.a"));
    auto b = list->addAppWithIdentifier(id("com.example.b"));
    add(a, "/Users/tester/Library/Caches/a", APP_DEP_GROUP_CACHES);
    add(b, "/Users/tester/Library/Caches/b", APP_DEP_GROUP_CACHES);
    a->setIsNewest(true);
    b->setIsNewest(true);
    b->setIsNewest(true);  // the same mark again counts once
    EXPECT_EQ(list->countOfNewestItems(), 2);
    // Removing a marked entry lowers the count from 2 to 1.
    list->removeFromModelAppItem(a);
    EXPECT_EQ(list->countOfNewestItems(), 1);
    // With a marked entry present, processing switches the list to sort type 7.
    list->processNewestItems();
    EXPECT_EQ(list->displaySortType(), 7);
    // Clearing the list sets the count to 0 and leaves type 7.
    list->removeAllAppsFromModel();
    EXPECT_EQ(list->countOfNewestItems(), 0);
    EXPECT_NE(list->displaySortType(), 7);
}

TEST_F(AppsListTest, ComparatorsAreStrictWeakOrderings) {
    const std::vector<std::string> names = {"App 10", "app 2", "App 2", "App02", "Zeta", "alpha", "Alpha", "", "10",
                                            "9", "a-b", "a b", "Émile", "émile"};
    // For every triple of the 14 names (14³ = 2744 triples), checks that the comparison is
    // irreflexive and transitive and that equivalence is transitive.
    auto holds = [&](auto less) {
        for (const auto& a : names) {
            if (less(a, a)) return false;
            for (const auto& b : names)
                for (const auto& c : names) {
                    if (less(a, b) && less(b, c) && !less(a, c)) return false;
                    const bool ab = !less(a, b) && !less(b, a), bc = !less(b, c) && !less(c, b);
                    if (ab && bc && (less(a, c) || less(c, a))) return false;
                }
        }
        return true;
    };
    EXPECT_TRUE(holds([](const std::string& a, const std::string& b) {
        return AppsListSorter::localizedStandardCompare(a, b) < 0;
    }));
    // Numbers are compared by value ("App 2" before "App 10"), and case does not count ("alpha"
    // equals "Alpha").
    EXPECT_LT(AppsListSorter::localizedStandardCompare("App 2", "App 10"), 0);
    EXPECT_EQ(AppsListSorter::localizedStandardCompare("alpha", "Alpha"), 0);
    EXPECT_LT(AppsListSorter::localizedStandardCompare("alpha", "Zeta"), 0);

    // Last use: an entry without a date is the oldest.
    auto dated = [&](const std::string& bundleId, std::optional<int> seconds) {
        auto entry = std::dynamic_pointer_cast<SingleAppItem>(SingleAppItem::initWithIdentifier(id(bundleId)));
        if (seconds) entry->displayInfo().lastAccessDate = platform::TimePoint{} + std::chrono::seconds(*seconds);
        return AppsContainerPtr(entry);
    };
    std::vector<AppsContainerPtr> entries = {dated("a", 5), dated("b", std::nullopt), dated("c", 9),
                                             dated("d", std::nullopt), dated("e", 1)};
    AppsListSorter sorter;
    auto order = [&](SORT_TYPE type) {
        std::string out;
        auto sorted = sorter.sortAppsUsingSort(entries, type);
        for (const auto& e : *sorted) out += e->displayName();
        return out;
    };
    // Newest first gives c (9), a (5), e (1); the two undated entries follow in an unchecked
    // order.
    const std::string newToOld = order(4);
    EXPECT_EQ(newToOld.substr(0, 3), "cae");
    const std::string oldToNew = order(5);
    // Oldest first puts the undated b and d in front, then e, a, c.
    EXPECT_EQ(oldToNew.substr(2), "eac");
    // Sort type 9 yields nothing.
    EXPECT_FALSE(sorter.sortAppsUsingSort(entries, 9));
}

TEST_F(AppsListTest, ANewEntryIsRemainsNamedAfterItsIdentifier) {
    auto entry = SingleAppItem::initWithIdentifier(id("org.Tool"));
    // A fresh entry counts as leftover. It shows its identifier, the remains icon and "Zero KB",
    // and has no interactive URL.
    EXPECT_TRUE(entry->isLeftover());
    EXPECT_EQ(entry->displayName(), "org.Tool");
    EXPECT_EQ(entry->getIcon(), (AppIcon{AppIcon::Kind::ImageResource, "remains_icon_in_apps_list"}));
    EXPECT_EQ(entry->getDisplaySize(), "Zero KB");
    EXPECT_FALSE(entry->getInteractiveURL());
}

TEST_F(AppsListTest, ExecutableNameFallsBackToTheIdentifiersOnlyComponent) {
    struct Case {
        std::string bundleId;
        std::optional<std::string> binaryName;
    };
    // "org.tool" yields "tool". A third component, as in "org.example.tool", or an empty one, as
    // in "org.", yields no name.
    const Case cases[] = {{"org.tool", "tool"}, {"org.example.tool", std::nullopt}, {"org.", std::nullopt}};
    for (const auto& c : cases) {
        auto entry = SingleAppItem::initWithIdentifier(id(c.bundleId));
        add(entry, "/Users/tester/Library/Caches/" + c.bundleId, APP_DEP_GROUP_CACHES);
        entry->updateInfoBecausePathsChanged();  // no application file gives the collector a name
        EXPECT_EQ(entry->displayInfo().binaryName, c.binaryName) << c.bundleId;
    }
}

TEST_F(AppsListTest, AnApplicationThatLosesItsLastExecutableMovesOrLeaves) {
    for (bool skipped : {false, true}) {
        SCOPED_TRACE(skipped ? "on the skip list" : "not skipped");
        // Each round starts from a fresh manager, so the first round's entry cannot affect the
        // second.
        reset();
        auto app = installed("com.example.app", 10);
        add(app, "/Users/tester/Library/Caches/app", APP_DEP_GROUP_CACHES);
        if (skipped) app->markThatHasElementInSkipList();
        // Removing the only executable turns the application into remains. It moves to the
        // leftovers list, or to no list at all if it was on the skip list.
        app->getDependencies()->removeItemFromGroupWithName(item("/Applications/com.example.app.app"), "Executables");
        EXPECT_TRUE(app->isLeftover());
        EXPECT_EQ(app->getList(), skipped ? nullptr : manager().getLeftovers());
        if (!skipped) {  // its dates now come from the remaining files (a file without a last-used record gives none)
            EXPECT_EQ(app->getLastAccessDate(), item("/Users/tester/Library/Caches/app")->getLastAccessDate());
        }
        // In both rounds the applications list ends up empty.
        EXPECT_EQ(manager().getList()->countOfApps(), 0);
    }
}

TEST_F(AppsListTest, RemainsThatGainAnExecutableMoveToTheApplications) {
    auto remains = manager().getLeftovers()->addAppWithIdentifier(id("com.example.back"));
    add(remains, "/Users/tester/Library/Caches/back", APP_DEP_GROUP_CACHES);
    // Gaining an executable moves a remains entry to the applications list.
    add(remains, "/Applications/Back.app", APP_DEP_GROUP_EXECUTABLES);
    EXPECT_EQ(remains->getList(), manager().getList());

    auto skipped = manager().getSkipLeftoversList()->addAppWithIdentifier(id("com.example.skipped"));
    add(skipped, "/Users/tester/Library/Caches/skipped", APP_DEP_GROUP_CACHES);
    // An entry on the skip-leftovers list stays there even when it gains an executable.
    add(skipped, "/Applications/Skipped.app", APP_DEP_GROUP_EXECUTABLES);
    EXPECT_EQ(skipped->getList(), manager().getSkipLeftoversList());
}

}  // namespace
