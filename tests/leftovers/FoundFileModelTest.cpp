/*
 * Exercises the found-file model. Each application entry owns a dependencies list of named groups,
 * and the groups hold items that a path-keyed registry shares between entries. The tests check
 * counts, sizes, remove states and group membership as selections, late size reports, removals,
 * folders, shared files and leftover duplicates arrive in different orders. The fixture writes
 * real files, hands out registry items, and drives size arrival directly through setSize, so
 * nothing depends on the size queue running.
 */
#include <gtest/gtest.h>

#include "FoundFileModelTestSupport.h"
#include "foundation/AppNotification.h"

namespace {

// Paths under the fixture's test home. item() writes a file at any path that does not exist yet,
// so every item here refers to a real file.
const std::string kCaches = "/Users/tester/Library/Caches";
const std::string kPrefs = "/Users/tester/Library/Preferences";

// Totals and the selection summary must stay exact whatever order selection,
// late sizes and removals come in.
TEST_F(FoundFileModelFixture, TotalsAndRemoveStateStayExactThroughSelectionSizesAndRemoval) {
    auto a = app("com.example.a", "/Applications/A.app");
    auto list = a->getDependencies();
    auto one = item(kCaches + "/one");
    auto two = item(kCaches + "/two");
    auto three = item(kPrefs + "/three.plist", APP_DEP_GROUP_PREFERENCES);
    for (const auto& i : {one, two, three}) list->addDependencyItem(i);
    auto caches = list->getGroupWithName("Caches");
    ASSERT_TRUE(caches);
    // Four, not three: app() already put the A.app bundle into the Executables group.
    EXPECT_EQ(list->getTotalCountOfDependencies(), 4);
    EXPECT_EQ(list->getRemoveState(), REMOVE_STATE_NOTHING_SELECTED);

    one->setSelection(true);  // selected before its size is known
    EXPECT_EQ(list->getRemoveState(), REMOVE_STATE_PARTLY_SELECTED);
    EXPECT_EQ(caches->getRemoveState(), REMOVE_STATE_PARTLY_SELECTED);
    // Selecting an item whose size is unknown adds nothing to the remove-list size; it is counted
    // once the size arrives.
    EXPECT_EQ(list->getSizeOfDependenciesInRemoveList(), 0u);

    setSize(one, 100);  // arrives late
    setSize(one, 999);  // a second report of the same file is ignored
    caches->onDependencyItemDidCalculateSize(one);  // and so is a repeated size event
    // Only the first size report counts, and a repeated group event is not added twice. The total
    // is therefore 100, not 999 or 200.
    EXPECT_EQ(list->getSizeOfDependenciesInRemoveList(), 100u);
    EXPECT_EQ(caches->getTotalSize(), 100);
    EXPECT_EQ(list->getTotalSize(), 100);

    setSize(two, 30);
    two->setSelection(true);
    EXPECT_EQ(caches->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    // Both selected Caches items are now sized: 100 + 30 = 130.
    EXPECT_EQ(list->getSizeOfDependenciesInRemoveList(), 130u);

    // Selecting through the container also selects the bundle and three. three has no size yet, so
    // the remove-list size stays 130 until its size arrives below.
    a->dependenciesContainer()->setSelection(true);
    EXPECT_EQ(list->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    setSize(three, 5);
    EXPECT_EQ(list->getSizeOfDependenciesInRemoveList(), 135u);
    // The list total sums only the sizes reported so far: 100 + 30 + 5. The bundle has reported
    // none.
    EXPECT_EQ(list->getTotalSize(), 135);

    // Removing a selected, sized item takes exactly its share out.
    list->removeItemFromGroupWithName(one, "Caches");
    EXPECT_EQ(list->getTotalCountOfDependencies(), 3);
    // 135 - 100 = 35, for two (30) and three (5).
    EXPECT_EQ(list->getTotalSize(), 35);
    EXPECT_EQ(list->getSizeOfDependenciesInRemoveList(), 35u);
    // The remaining items (bundle, two, three) are all still selected.
    EXPECT_EQ(list->getRemoveState(), REMOVE_STATE_ALL_SELECTED);

    two->setSelection(false);
    EXPECT_EQ(list->getRemoveState(), REMOVE_STATE_PARTLY_SELECTED);
    a->dependenciesContainer()->setSelection(false);
    EXPECT_EQ(list->getRemoveState(), REMOVE_STATE_NOTHING_SELECTED);
    // Deselecting empties the remove-list size. The list total does not depend on selection, so it
    // stays at 35.
    EXPECT_EQ(list->getSizeOfDependenciesInRemoveList(), 0u);
    EXPECT_EQ(list->getTotalSize(), 35);
}

TEST_F(FoundFileModelFixture, GroupRefusesDuplicatesAndVanishesWithItsLastItem) {
    auto a = app("com.example.a", "/Applications/A.app");
    auto list = a->getDependencies();
    auto cache = item(kCaches + "/one");
    list->addDependencyItem(cache);
    auto group = list->getGroupWithName("Caches");
    // The group refuses the very same object.
    EXPECT_FALSE(group->addDependencyItem(cache));
    auto samePath = AppDependencyItem::initWithDepItem(fileItem(kCaches + "/one", APP_DEP_GROUP_CACHES));
    // It also refuses a distinct object built outside the registry when its path is already
    // present.
    EXPECT_FALSE(group->addDependencyItem(samePath));
    // Nor does the list take the same item into a second group.
    list->addDependencyItemToGroup(cache, APP_DEP_GROUP_LOGS);
    EXPECT_FALSE(list->getGroupWithName("Logs"));
    // Two items: the bundle and cache. No Logs group was created.
    EXPECT_EQ(list->getTotalCountOfDependencies(), 2);

    list->removeItemFromGroupWithName(cache, "Caches");
    // Removing a group's last item drops the whole group, and both the fast and the ordered name
    // lists reflect it.
    EXPECT_EQ(list->getFastNamesOfGroups(), std::vector<std::string>{"Executables"});
    EXPECT_EQ(list->buildOrderedNamesOfGroups(), std::vector<std::string>{"Executables"});
}

TEST_F(FoundFileModelFixture, AFolderTakesThePlaceOfTheFilesListedInsideIt) {
    auto a = app("com.example.a", "/Applications/A.app");
    auto list = a->getDependencies();
    const std::string folder = "/Users/tester/Library/Application Support/A";
    auto first = item(folder + "/1.db", APP_DEP_GROUP_CACHES);
    auto second = item(folder + "/2.db", APP_DEP_GROUP_CACHES);
    auto log = item(folder + "/a.log", APP_DEP_GROUP_LOGS);
    auto bundleInside = item(folder + "/Helper.app", APP_DEP_GROUP_EXECUTABLES);
    // This path shares the folder's text as a prefix ("…/AOld/x") but is not under "…/A/".
    // Containment has to respect the path separator.
    auto outside = item(folder + "Old/x", APP_DEP_GROUP_CACHES);
    for (const auto& i : {first, second, log, bundleInside, outside}) list->addDependencyItem(i);

    // An empty folder, created on disk with no files listed inside it.
    auto whole = folderItem(folder, APP_DEP_GROUP_APPLICATION_SUPPORT, {});
    list->addDependencyItem(whole);
    EXPECT_FALSE(list->isContainsItem(first));
    EXPECT_FALSE(list->isContainsItem(second));
    EXPECT_FALSE(list->isContainsItem(log));
    // Executables inside the folder are not absorbed by it.
    EXPECT_TRUE(list->isContainsItem(bundleInside));  // executables stay
    EXPECT_TRUE(list->isContainsItem(outside));        // a sibling with a longer name is not inside
    EXPECT_TRUE(list->isContainsItem(whole));

    // A file inside a listed folder is not listed again.
    auto later = item(folder + "/3.db", APP_DEP_GROUP_CACHES);
    list->addDependencyItem(later);
    EXPECT_FALSE(list->isContainsItem(later));
    // Four items: A.app, Helper.app, the sibling outside, and the folder.
    EXPECT_EQ(list->getTotalCountOfDependencies(), 4);
}

// One item per path, two holders: a selection made through one application is
// seen, and counted, by the other; nothing is selected behind its back.
TEST_F(FoundFileModelFixture, ASharedFileIsOneItemThatEveryHolderAccountsFor) {
    auto a = app("com.example.a", "/Applications/A.app");
    auto b = app("com.example.b", "/Applications/B.app");
    auto shared = item(kPrefs + "/group.plist", APP_DEP_GROUP_PREFERENCES);
    a->getDependencies()->addDependencyItem(shared);
    // item() returns the registry's cached object for a known path, so b receives the same object
    // as a.
    b->getDependencies()->addDependencyItem(item(kPrefs + "/group.plist", APP_DEP_GROUP_PREFERENCES));
    EXPECT_EQ(AppDependencyItemGenerator::GetInstance().getCachedItemByPath(kPrefs + "/group.plist"), shared);
    EXPECT_TRUE(shared->isShared());
    setSize(shared, 40);

    // Selecting with common service files kept leaves shared items unselected.
    a->dependenciesContainer()->selectWithKeepCommonServiceFiles();
    EXPECT_FALSE(shared->isSelectedForRemove());
    EXPECT_TRUE(shared->isSharedAndShouldBeUnselected(true));
    // b holds only its bundle and the shared file, and neither is selected.
    EXPECT_EQ(b->dependenciesContainer()->getRemoveState(), REMOVE_STATE_NOTHING_SELECTED);

    shared->setSelection(true);
    EXPECT_EQ(a->dependenciesContainer()->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    // b's own bundle is unselected, so b is only partly selected. Its remove list still counts the
    // shared file's 40.
    EXPECT_EQ(b->dependenciesContainer()->getRemoveState(), REMOVE_STATE_PARTLY_SELECTED);
    EXPECT_EQ(b->dependenciesContainer()->getSizeOfDependenciesInRemoveList(), 40u);
    EXPECT_FALSE(shared->isSharedAndShouldBeUnselected(true));

    // A third holder takes the file in unselected, and both others follow.
    auto c = app("com.example.c", "/Applications/C.app");
    // Taking the shared item into a new holder clears its selection, and the earlier holders see
    // that change.
    c->getDependencies()->addDependencyItem(shared);
    EXPECT_FALSE(shared->isSelectedForRemove());
    EXPECT_EQ(a->getDependencies()->getSizeOfDependenciesInRemoveList(), 0u);
    EXPECT_EQ(b->getDependencies()->getSizeOfDependenciesInRemoveList(), 0u);
    EXPECT_EQ(b->dependenciesContainer()->getRemoveState(), REMOVE_STATE_NOTHING_SELECTED);
}

TEST_F(FoundFileModelFixture, RemainsLoseAFileThatAnInstalledApplicationLists) {
    // Both registration orders are checked. resetModel clears the registry and lists between
    // passes.
    for (bool remainsFirst : {true, false}) {
        SCOPED_TRACE(remainsFirst ? "remains registered first" : "application registered first");
        resetModel();
        auto installed = app("com.example.a", "/Applications/A.app");
        // An entry with no executable stands for the leftovers of an application that is gone.
        auto remains = entry("com.example.gone");
        remains->getDependencies()->addDependencyItem(item(kCaches + "/keep"));
        auto file = item(kCaches + "/shared");
        if (remainsFirst) remains->getDependencies()->addDependencyItem(file);
        installed->getDependencies()->addDependencyItem(file);
        if (!remainsFirst) remains->getDependencies()->addDependencyItem(file);
        EXPECT_TRUE(installed->getDependencies()->isContainsItem(file));
        EXPECT_FALSE(remains->getDependencies()->isContainsItem(file));
        // Only the "keep" cache item remains with the leftovers entry.
        EXPECT_EQ(remains->getDependencies()->getTotalCountOfDependencies(), 1);
    }
}

// "com.example.a" sorts before "com.example.b", so the entry created second wins.
TEST_F(FoundFileModelFixture, OfSeveralRemainsOnlyTheSmallestIdentifierKeepsADuplicate) {
    auto first = entry("com.example.b");
    auto second = entry("com.example.a");
    auto file = item(kCaches + "/dup");
    first->getDependencies()->addDependencyItem(file);
    second->getDependencies()->addDependencyItem(file);
    // Before deduplication both leftover entries list the file.
    EXPECT_TRUE(first->getDependencies()->isContainsItem(file));
    file->removeLeftoverDuplicates();
    EXPECT_FALSE(first->getDependencies()->isContainsItem(file));
    EXPECT_TRUE(second->getDependencies()->isContainsItem(file));
}

// A group that drops an item and takes it back within one turn of the main
// queue keeps hearing about it.
TEST_F(FoundFileModelFixture, AHolderThatTakesAnItemBackStaysRegistered) {
    auto a = app("com.example.a", "/Applications/A.app");
    auto list = a->getDependencies();
    auto file = item(kCaches + "/x");
    // Without this item, removing file would leave the Caches group empty, and the group would
    // vanish.
    list->addDependencyItem(item(kCaches + "/other"));  // keeps the group alive
    list->addDependencyItem(file);
    list->removeItemFromGroupWithName(file, "Caches");
    list->addDependencyItem(file);
    // Removal schedules its unregistration on the main queue. Running it after the re-add checks
    // that the re-added holder is not cut off.
    platform::drainMainQueue();  // the deferred unregistration runs now
    file->setSelection(true);
    EXPECT_EQ(list->getCountOfDependenciesInRemoveList(), 1);
    setSize(file, 7);
    // The size reaches the list, so the group is still registered for the item's size events.
    EXPECT_EQ(list->getTotalSize(), 7);
}

TEST_F(FoundFileModelFixture, AHolderReleasedWithoutUnregisteringIsSkipped) {
    auto file = item(kCaches + "/x");
    {
        auto gone = app("com.example.gone", "/Applications/Gone.app");
        gone->getDependencies()->addDependencyItem(file);
    }
    auto a = app("com.example.a", "/Applications/A.app");
    a->getDependencies()->addDependencyItem(file);
    file->setSelection(true);
    std::set<std::shared_ptr<AppsContainer>> owners;
    // Collects the live holders only; the released one is skipped.
    file->addAppItemsToSet(owners);
    EXPECT_EQ(owners, std::set<std::shared_ptr<AppsContainer>>{a});
    // Only one holder is alive, so the file is not shared.
    EXPECT_FALSE(file->isShared());
}

TEST_F(FoundFileModelFixture, ContainerSelectionRules) {
    auto a = app("com.example.a", "/Applications/A.app");
    auto container = a->dependenciesContainer();
    auto list = a->getDependencies();
    // Index 0 of Executables is the A.app bundle that app() added.
    auto bundle = list->getGroupWithName("Executables")->getItemWithIndex(0);
    list->addDependencyItem(item(kCaches + "/c"));
    list->addDependencyItem(item("/Users/tester/Library/Logs/a.log", APP_DEP_GROUP_LOGS));
    list->addDependencyItem(item("/Library/Application Support/A Plug-in", APP_DEP_GROUP_PLUGINS));
    EXPECT_TRUE(container->hasItemsForResetSelection());

    bundle->setSelection(true);
    // Resetting without clearing the previous state leaves the bundle selected.
    container->performResetSelectionWithResetPreviousState(false);
    EXPECT_TRUE(bundle->isSelectedForRemove());
    // A full reset deselects the bundle and selects Caches and Logs but not Plugins.
    container->performResetSelectionWithResetPreviousState(true);
    EXPECT_FALSE(bundle->isSelectedForRemove());
    EXPECT_EQ(list->getGroupWithName("Caches")->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    EXPECT_EQ(list->getGroupWithName("Logs")->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    EXPECT_EQ(list->getGroupWithName("Plugins")->getRemoveState(), REMOVE_STATE_NOTHING_SELECTED);

    // While a scan runs the list refuses selection; single items do not.
    AppsListManager::GetInstance().setIsScanning(true);
    // With scanning on, this container-wide deselection is ignored, so Caches stays fully
    // selected.
    container->setSelection(false);
    EXPECT_EQ(list->getGroupWithName("Caches")->getRemoveState(), REMOVE_STATE_ALL_SELECTED);
    bundle->setSelection(true);
    EXPECT_TRUE(bundle->isSelectedForRemove());
    // No size has been reported, so the container total is 0.
    EXPECT_EQ(container->getTotalSize(), 0);
    AppsListManager::GetInstance().setIsScanning(false);
}

TEST_F(FoundFileModelFixture, OnlyExecutablesAndDockIconsLeaveNothingToReset) {
    auto a = app("com.example.a", "/Applications/A.app");
    a->getDependencies()->addDependencyItemToGroup(item("/Users/tester/dock"), APP_DEP_GROUP_DOCK_ICON);
    // Executables and dock icons give a reset nothing to select.
    EXPECT_FALSE(a->dependenciesContainer()->hasItemsForResetSelection());
}

TEST_F(FoundFileModelFixture, AllBinariesInTrash) {
    const std::string trash = "/Users/tester/.Trash";
    struct Case {
        std::vector<std::string> executables;
        bool expected;
    };
    // Cases: no executables; one executable outside the Trash; all executables inside it; and the
    // Trash folder itself, which is not inside the Trash.
    const Case cases[] = {
        {{}, false},
        {{trash + "/A.app", "/Applications/A.app"}, false},
        {{trash + "/A.app", trash + "/B.app"}, true},
        {{trash}, false},
    };
    for (const auto& c : cases) {
        auto e = entry("com.example.trash");
        e->getDependencies()->addDependencyItem(item("/Users/tester/Library/Caches/t"));
        for (const auto& path : c.executables) e->getDependencies()->addDependencyItem(item(path, APP_DEP_GROUP_EXECUTABLES));
        EXPECT_EQ(e->dependenciesContainer()->isAllBinariesInTrash(), c.expected) << ::testing::PrintToString(c.executables);
        // Clears the registry so the next case builds fresh items rather than reusing this case's
        // objects.
        AppDependencyItemGenerator::GetInstance().clearCache();
    }
}

TEST_F(FoundFileModelFixture, TotalSizeWaitsForEverySize) {
    auto a = app("com.example.a", "/Applications/A.app");
    auto list = a->getDependencies();
    auto sized = item(kCaches + "/sized");
    list->addDependencyItem(sized);
    setSize(sized, 10);
    // The container total stays 0 while any item's size is unknown, unlike the list total.
    EXPECT_EQ(a->dependenciesContainer()->getTotalSize(), 0);  // the bundle's size is still unknown
    setSize(list->getGroupWithName("Executables")->getItemWithIndex(0), 5);
    // 10 + 5 once the bundle's size arrives.
    EXPECT_EQ(a->dependenciesContainer()->getTotalSize(), 15);
}

TEST_F(FoundFileModelFixture, ContainerNumbersIncreaseByOne) {
    auto first = entry("com.example.first")->dependenciesContainer()->getUniqueIdentifier();
    auto second = entry("com.example.second")->dependenciesContainer()->getUniqueIdentifier();
    // Identifiers start at 1 or above, and each new container takes the next number.
    EXPECT_GE(first, 1);
    EXPECT_EQ(second, first + 1);
}

}  // namespace
