/*
 * Exercises a screen-saver group built on HeldScannerGroup, kept inside an ExtGroups set that
 * shares one skip list. The tests cover refreshes whose scanners hand items over from other
 * threads, the running totals of size, selection and newest marks, and the totals-changed
 * notification. They also cover skip-list moves, sorting and valid sort codes, removed-file
 * checks, hiding, and the selection confirmation built from user settings. SetUp gives each test a
 * fresh skip list, group and set, and items are written to disk under the fixture's home before
 * addedItem adds them. Handovers posted to the main queue only take effect once a test drains that
 * queue, so assertions that depend on them come after platform::drainMainQueue.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "extensions/BrowserPluginsExtGroup.h"
#include "extensions/ExtGroups.h"
#include "extensions/InstallationsExtGroup.h"
#include "extensions/SelectionAccess.h"
#include "foundation/AppNotification.h"
#include "platform/NotificationCenter.h"
#include "ExtTestSupport.h"
#include "platform/Dispatch.h"
#include "settings/ExtSkipList.h"
#include "settings/UserDefaultsSettings.h"

namespace {

class GenericExtGroupTest : public ExtFixture {
protected:
    // The base SetUp runs first, before home is used to build the content path. The group is made
    // before ExtGroups so the set can be created holding it together with the skip list.
    void SetUp() override {
        ExtFixture::SetUp();
        skipList = std::make_shared<ExtSkipList>();
        group = GenericExtGroup::initWithTypeAndContentPath<HeldScannerGroup>(ExtGroupTypeScreenSavers,
                                                                              home + "/Library/Screen Savers");
        groups = ExtGroups::initWithGroups({group}, skipList);
    }
    // Writes a file into the group's folder and returns the item addedItem makes for it. The
    // contents default to four bytes, so callers that need a distinct size pass their own.
    std::shared_ptr<GenericExtItem> item(const std::string& name, const std::string& contents = "data") {
        const std::string path = home + "/Library/Screen Savers/" + name;
        root.write(path, contents);
        return addedItem(group, path);
    }
    // allowToChangeSelection is called before applying, so the request counts as allowed and the
    // item ends up selected, which later assertions rely on.
    static void select(const std::shared_ptr<GenericExtItem>& item) {
        SelectionAccess access(true, nullptr);
        access.allowToChangeSelection();
        item->applySelectionStateWithAccess(access);
    }
    // Maps items to their names in order, so sort results can be compared as plain strings.
    static std::vector<std::string> names(const std::vector<std::shared_ptr<GenericExtItem>>& items) {
        std::vector<std::string> result;
        for (const auto& i : items) result.push_back(i->name());
        return result;
    }

    std::shared_ptr<ExtSkipList> skipList;
    std::shared_ptr<HeldScannerGroup> group;
    std::shared_ptr<ExtGroups> groups;
};

// A scanner's item is only taken while that scanner is still the group's current one. The first
// refresh's scanner hands over an item, and a second refresh replaces that scanner before the main
// queue runs. After draining, the group holds nothing. The second scanner's item is then kept,
// scanning lasts until that scanner's completion runs, and the first refresh's completion block is
// never called.
TEST_F(GenericExtGroupTest, AnItemFromTheScannerOfAnEarlierRefreshIsDropped) {
    const std::string path = home + "/Library/Screen Savers/Late.saver";
    root.write(path, "data");
    bool refreshed = false;
    // This flag records whether the first refresh's completion ever runs.
    group->refreshWithCompletion([&] { refreshed = true; });
    auto first = group->currentScanner();
    ASSERT_TRUE(first && first->delegate);
    auto late = GenericExtItem::initWithGroupEnableStateAndContentPath(group, true, path);
    // Handed over from another thread, then a new refresh starts before the
    // main queue takes the item.
    std::thread([&] { first->delegate->addItemFromScanner(late, first); }).join();
    // The thread was joined above, so the handover is queued strictly before this second refresh
    // starts, with no race between them.
    group->refreshWithCompletion([] {});
    auto second = group->currentScanner();
    platform::drainMainQueue();
    // Zero shows the late item was dropped when the queue finally ran.
    EXPECT_EQ(group->countOfItems(), 0);

    auto current = GenericExtItem::initWithGroupEnableStateAndContentPath(group, true, path);
    std::thread([&] { second->delegate->addItemFromScanner(current, second); }).join();
    platform::drainMainQueue();
    EXPECT_EQ(group->items(), (std::vector<std::shared_ptr<GenericExtItem>>{current}));
    EXPECT_TRUE(group->isScanning());
    // The held scanner's completion is called by hand, and only this ends the scan.
    second->completion();
    EXPECT_FALSE(group->isScanning());
    EXPECT_FALSE(refreshed);  // the first scanner never completed
}

// Group totals follow items as they are added, selected, marked newest and removed, and removing
// an item also clears its selection. The sizes of 10 and 100000 bytes keep the two items' shares
// apart in the sums.
TEST_F(GenericExtGroupTest, TotalsFollowTheItemsWithoutRecounting) {
    auto small = item("Small.saver", std::string(10, 'x'));
    auto large = item("Large.saver", std::string(100000, 'x'));
    // The test expects the sizes to be settled as soon as item() returns, with no queue drain
    // before this check.
    EXPECT_TRUE(group->totalSizeCalculated());
    EXPECT_EQ(group->totalSize(), small->totalSize() + large->totalSize());
    select(large);
    EXPECT_EQ(group->selectedSize(), large->totalSize());
    EXPECT_EQ(group->countOfSelectedItems(), 1);
    large->setIsNewest(true);
    EXPECT_EQ(group->countOfNewestItems(), 1);
    // After removal every total loses large's share: selected size goes back to 0 and the newest
    // count to 0.
    group->removeItem(large);
    EXPECT_EQ(group->totalSize(), small->totalSize());
    EXPECT_EQ(group->selectedSize(), 0u);
    EXPECT_EQ(group->countOfNewestItems(), 0);
    EXPECT_FALSE(large->isSelected());
}

// The last size of an extension can arrive when nothing else changes any
// more: its arrival is told by itself, once, so a summary of the totals is
// never left waiting for a change that does not come.
TEST_F(GenericExtGroupTest, TheLastSizeOfTheGroupsIsToldWhenItArrives) {
    // Counts every post of the totals-changed notification on the default center for the rest of
    // the test.
    int told = 0;
    auto observer = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::ExtensionsTotalsChangedNotificationName()),
        [&](const platform::Notification&) { ++told; });
    const std::string path = home + "/Library/Screen Savers/Late.saver";
    root.write(path, std::string(5000, 'x'));
    // The item joins while its size is still on its way.
    auto late = GenericExtItem::initWithGroupEnableStateAndContentPath(group, true, path);
    // The item is added with addItem rather than addedItem, so its size is still unknown and the
    // group's totals are not yet complete.
    group->addItem(late);
    EXPECT_FALSE(group->totalSizeCalculated());
    // The count is taken as a baseline here, so the test only needs addItem to post at least once
    // and not a set number of times.
    const int afterJoining = told;
    EXPECT_GE(afterJoining, 1);

    // Then the order the summary missed: the size comes last, by itself.
    groups->markAllGroupsAsNeededToCheckRemovedItems();  // nothing here posts
    EXPECT_EQ(told, afterJoining);
    // Setting the size completes the group's totals and must post exactly one more time. The
    // repeated call below with the same value must not post again.
    late->setItemSize(4096);
    EXPECT_TRUE(group->totalSizeCalculated());
    EXPECT_EQ(told, afterJoining + 1);
    late->setItemSize(4096);  // the same answer again changes nothing
    EXPECT_EQ(told, afterJoining + 1);
    platform::drainMainQueue();  // the measurement in flight
}

// Putting an item on the skip list deselects it and takes it out of counts, sizes and items(),
// while itemsWithSkippedItems still lists it. Taking it off the list returns it to the group
// unselected. At 50000 bytes, the skipped item's selected size is clearly above zero before the
// move.
TEST_F(GenericExtGroupTest, TheSkipListMovesItemsOutOfEveryCountAndBackUnselected) {
    auto kept = item("Kept.saver");
    auto skipped = item("Skipped.saver", std::string(50000, 'x'));
    select(skipped);
    const uint64_t before = group->selectedSize();
    ASSERT_GT(before, 0u);

    ASSERT_TRUE(skipList->addExtItem(skipped));
    EXPECT_FALSE(skipped->isSelected());
    EXPECT_EQ(group->selectedSize(), 0u);
    EXPECT_EQ(group->countOfSelectedItems(), 0);
    EXPECT_EQ(group->countOfItems(), 1);
    EXPECT_EQ(group->totalSize(), kept->totalSize());
    // itemsWithSkippedItems keeps the order of addition, with the skipped item included in its
    // place.
    EXPECT_EQ(group->itemsWithSkippedItems(), (std::vector<std::shared_ptr<GenericExtItem>>{kept, skipped}));

    skipList->removeExtItem(skipped);
    EXPECT_TRUE(group->hasItem(skipped));
    EXPECT_FALSE(skipped->isSelected());
    EXPECT_EQ(group->countOfSelectedItems(), 0);

    // After a new scan, the item for the same file is skipped at once, and
    // the entry follows the new item.
    ASSERT_TRUE(skipList->addExtItem(skipped));
    // clearContent stands in for a new scan. The new item built from the same executable path is
    // hidden at once by the existing entry.
    group->clearContent();
    auto again = GenericExtItem::initWithGroupEnableStateAndContentPath(group, true, *skipped->executablePath());
    group->addItem(again);
    EXPECT_EQ(group->countOfItems(), 0);
    // The entry is removed through again, not skipped, which is what shows the entry now belongs
    // to the new item.
    skipList->removeExtItem(again);
    EXPECT_EQ(group->items(), (std::vector<std::shared_ptr<GenericExtItem>>{again}));
}

// Each sort orders by its key, and names compared without regard to case break ties. A.saver and
// b.saver both hold four bytes, so both size sorts put A before b. In the Z-to-A sort, Big comes
// before b only because case is ignored.
TEST_F(GenericExtGroupTest, SortsByTheirOrderWithNamesBreakingTies) {
    auto b = item("b.saver", "same");
    auto a = item("A.saver", "same");
    auto big = item("Big.saver", std::string(100000, 'x'));
    // Sizes are measured in the background: sort only what is measured.
    ASSERT_TRUE(waitForSizes({a, b, big}));
    EXPECT_EQ(names(group->sortedItemsUsingSort(ExtSortSizeLargeToSmall)),
              (std::vector<std::string>{"Big.saver", "A.saver", "b.saver"}));
    EXPECT_EQ(names(group->sortedItemsUsingSort(ExtSortSizeSmallToLarge)),
              (std::vector<std::string>{"A.saver", "b.saver", "Big.saver"}));
    EXPECT_EQ(names(group->sortedItemsUsingSort(ExtSortNameZToA)),
              (std::vector<std::string>{"Big.saver", "b.saver", "A.saver"}));
    select(b);
    select(big);
    // Selected items come first, with b before Big by name, then the unselected A.
    EXPECT_EQ(names(group->sortedItemsUsingSort(ExtSortSelectedFirst)),
              (std::vector<std::string>{"b.saver", "Big.saver", "A.saver"}));
    // Marking A as a system item moves it after the others under the kind sort.
    a->setIsSystem(true);
    EXPECT_EQ(names(group->sortedItemsUsingSort(ExtSortKind)),
              (std::vector<std::string>{"b.saver", "Big.saver", "A.saver"}));
}

// Each row builds a group of that type with no content path and checks one raw sort code against
// it. Codes are int32_t, so values outside the enumeration, such as -1 and 8, can be tried.
TEST_F(GenericExtGroupTest, ValidSortsDependOnTheGroup) {
    struct Case {
        ExtGroupType type;
        int32_t sort;
        bool valid;
    };
    const Case cases[] = {
        {ExtGroupTypeScreenSavers, 0, true},  {ExtGroupTypeLoginItems, 0, false}, {ExtGroupTypeLoginItems, 1, false},
        {ExtGroupTypeInstallations, 1, true}, {ExtGroupTypeLaunchAgents, 2, true}, {ExtGroupTypeLoginItems, 2, true},
        {ExtGroupTypeWidgets, 2, false},      {ExtGroupTypeLoginItems, 3, true},   {ExtGroupTypeBrowserExtensions, 6, true},
        {ExtGroupTypeWidgets, 7, false},      {ExtGroupTypeWidgets, 8, false},     {ExtGroupTypeWidgets, -1, false},
    };
    for (const auto& c : cases) {
        auto g = GenericExtGroup::initWithTypeAndContentPath<HeldScannerGroup>(c.type, std::nullopt);
        // The streamed message names the failing row's type and code.
        EXPECT_EQ(g->isValidSort(c.sort), c.valid) << "type " << c.type << " sort " << c.sort;
    }
}

// Installations default to largest-first and screen savers to kind order. The newest sort is
// refused while no item is marked newest, an unknown code such as 42 leaves the current sort in
// place, and clearContent drops the newest sort back to the kind default.
TEST_F(GenericExtGroupTest, NewestSortNeedsNewestItemsAndAClearingEndsIt) {
    auto installations = GenericExtGroup::initWithTypeAndContentPath<InstallationsExtGroup>(ExtGroupTypeInstallations, home);
    EXPECT_EQ(installations->sortType(), ExtSortSizeLargeToSmall);
    EXPECT_EQ(group->sortType(), ExtSortKind);
    auto newest = item("New.saver");
    group->setSortType(ExtSortNewest);
    EXPECT_EQ(group->sortType(), ExtSortKind);
    newest->setIsNewest(true);
    group->setSortType(ExtSortNewest);
    EXPECT_EQ(group->sortType(), ExtSortNewest);
    group->setSortType(42);
    EXPECT_EQ(group->sortType(), ExtSortNewest);
    group->clearContent();
    EXPECT_EQ(group->sortType(), ExtSortKind);
}

// checkRemovedItems only looks at disk after the group set marks its groups as needing a check.
// The first call leaves the deleted file's item in place. The second call removes it, detaches it
// from the group and clears the flag again.
TEST_F(GenericExtGroupTest, RemovedFilesAreCheckedOncePerRequest) {
    auto gone = item("Gone.saver");
    root.write(home + "/other", "");
    std::filesystem::remove(root.phys(*gone->executablePath()));
    group->checkRemovedItems();
    EXPECT_EQ(group->countOfItems(), 1);
    groups->markAllGroupsAsNeededToCheckRemovedItems();
    group->checkRemovedItems();
    EXPECT_EQ(group->countOfItems(), 0);
    EXPECT_EQ(gone->genericExtGroup(), nullptr);
    EXPECT_FALSE(group->needCheckRemovedItems());
}

// Hiding the core groups through the set marks the widget group hidden, deselects its item, and
// makes the group report no newest items.
TEST_F(GenericExtGroupTest, AHiddenGroupLosesItsSelectionAndAnswersNoNewestItems) {
    auto widgets = GenericExtGroup::initWithTypeAndContentPath<HeldScannerGroup>(ExtGroupTypeWidgets, std::nullopt);
    auto set = ExtGroups::initWithGroups({widgets}, skipList);
    root.write(home + "/w.wdgt", "data");
    auto widget = addedItem(widgets, home + "/w.wdgt");
    select(widget);
    widget->setIsNewest(true);
    EXPECT_EQ(widgets->countOfNewestItems(), 1);
    set->setCoreGroupsHidden(true);
    EXPECT_TRUE(widgets->isHidden());
    EXPECT_FALSE(widget->isSelected());
    EXPECT_EQ(widgets->countOfNewestItems(), 0);
}

// Each row sets both suppression settings and checks whether a request is allowed without asking,
// for the screen-saver group and for a browser-extension group. Across the rows, a deselection is
// allowed every time, while a selection is allowed only when the suppression setting for the
// group's own kind is on. The settings come from GetInstance and keep their last values, so each
// later block sets the extensions value itself first.
TEST_F(GenericExtGroupTest, SelectionAccessAsksUntilTheQuestionIsSuppressedForItsKind) {
    auto browsers = GenericExtGroup::initWithTypeAndContentPath<BrowserPluginsExtGroup>(ExtGroupTypeBrowserExtensions,
                                                                                       std::nullopt);
    auto& settings = UserDefaultsSettings::GetInstance();
    struct Case {
        bool extensionsSuppressed;
        bool browsersSuppressed;
        bool select;
        bool agentsAllowed;
        bool browsersAllowed;
    };
    const Case cases[] = {
        {false, false, false, true, true}, {true, true, false, true, true},  {false, false, true, false, false},
        {true, false, true, true, false},  {false, true, true, false, true}, {true, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.extensionsSuppressed << c.browsersSuppressed << c.select);
        settings.extensionSelectionConfirmIsSuppressed()->setValue(c.extensionsSuppressed);
        settings.browserExtensionSelectionConfirmIsSuppressed()->setValue(c.browsersSuppressed);
        EXPECT_EQ(group->buildSelectionChangeAccessForSelect(c.select)->isAllowed(), c.agentsAllowed);
        EXPECT_EQ(browsers->buildSelectionChangeAccessForSelect(c.select)->isAllowed(), c.browsersAllowed);
    }

    // The suppression box with the alternate button: the setting is stored,
    // this request stays refused.
    settings.extensionSelectionConfirmIsSuppressed()->setValue(false);
    auto saver = item("Asked.saver");
    auto access = group->buildSelectionChangeAccessForSelect(true);
    // The first argument is the default-button answer and the second is the suppression box, as
    // the two blocks here use them.
    access->applySelectionAlertAnswer(false, true);
    EXPECT_FALSE(access->isAllowed());
    EXPECT_TRUE(settings.extensionSelectionConfirmIsSuppressed()->value());
    saver->applySelectionStateWithAccess(*access);
    EXPECT_FALSE(saver->isSelected());
    // Because the suppression setting was stored, a fresh request is now allowed without an alert.
    EXPECT_TRUE(group->buildSelectionChangeAccessForSelect(true)->isAllowed());

    // The default button without the box allows this one request only.
    settings.extensionSelectionConfirmIsSuppressed()->setValue(false);
    access = group->buildSelectionChangeAccessForSelect(true);
    access->applySelectionAlertAnswer(true, false);
    saver->applySelectionStateWithAccess(*access);
    EXPECT_TRUE(saver->isSelected());
    EXPECT_FALSE(settings.extensionSelectionConfirmIsSuppressed()->value());

    // A deselection is always allowed.
    saver->applySelectionStateWithAccess(SelectionAccess(false, nullptr));
    EXPECT_FALSE(saver->isSelected());
}

// Screen savers and browser extensions get a confirmation alert that names their kind in its
// message, while installations get no alert at all.
TEST_F(GenericExtGroupTest, TheSelectionAlertSaysWhichKindIsSelected) {
    auto browsers = GenericExtGroup::initWithTypeAndContentPath<BrowserPluginsExtGroup>(ExtGroupTypeBrowserExtensions,
                                                                                       std::nullopt);
    auto installations = GenericExtGroup::initWithTypeAndContentPath<InstallationsExtGroup>(ExtGroupTypeInstallations, home);
    auto alert = group->buildSelectionAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->messageText, "Are you sure you want to remove the extension item?");
    EXPECT_EQ(alert->defaultButtonTitle, "Yes");
    EXPECT_EQ(alert->alternateButtonTitle, "No");
    EXPECT_TRUE(alert->showsSuppressionButton);
    EXPECT_EQ(alert->accessoryWidth, 380);
    auto browserAlert = browsers->buildSelectionAlert();
    ASSERT_TRUE(browserAlert);
    EXPECT_EQ(browserAlert->messageText, "Are you sure you want to remove the Browser Extension?");
    EXPECT_EQ(installations->buildSelectionAlert(), std::nullopt);
}

}  // namespace
