/*
 * Tests the shared TrashManager summary over the run fixture's entries: the total size, the counts
 * of wholly and partly ticked applications, the file count and whether every size is known. The
 * manager keeps its values until it is marked changed. That happens directly, through the
 * coalesced selection change once the fake clock advances and the main queue drains, through an
 * entry leaving the list, or through the removal summary's mark. Because the manager is a
 * singleton, SetUp installs the extension source and marks it, and TearDown clears both. Other
 * tests build the current-selection request and fill a display model from it.
 */
#include <gtest/gtest.h>

#include "RemoveDisplayTestSupport.h"
#include "RunModelTestSupport.h"
#include "foundation/AppNotification.h"
#include "removal/ExtensionRemoveListSource.h"
#include "review/RemoveDisplayFileItem.h"
#include "review/SpecificRemoveInfo.h"
#include "review/TrashManager.h"

namespace {

// A ticked extension: it adds a file item of its own to a run.
class TickedExtension : public FakeExtension, public RemoveDisplayInfoRepresentable {
public:
    void addRepresentationToRemoveDisplayInfo(RemoverDisplayInfoSink& info) override {
        // Adds a file item sized by the extension's total, at a path under /Library/Ext named
        // after it, so tests can check that extension sizes reach the run.
        info.addRemoveDisplayItem(RemoveDisplayFileItem::initWithDelegate(std::make_shared<FakeFileDelegate>("/Library/Ext/" + extName, total)));
    }
};

class TickedExtensions : public ExtensionRemoveListSource {
public:
    std::vector<std::shared_ptr<RemoveDisplayInfoRepresentable>> buildRemoveList() override { return ticked; }
    std::vector<std::shared_ptr<RemoveDisplayInfoRepresentable>> ticked;
};

struct Summary {
    int64_t totalSize, apps, partly, items;
    bool allSizeKnown;
    // Defaulted equality lets EXPECT_EQ compare whole summaries; the operator below prints them
    // readably on failure.
    bool operator==(const Summary&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Summary& s) {
    return out << "{size " << s.totalSize << ", apps " << s.apps << ", partly " << s.partly << ", items " << s.items
               << ", known " << s.allSizeKnown << "}";
}

class TrashManagerTest : public RunModelFixture {
protected:
    void SetUp() override {
        RunModelFixture::SetUp();
        ExtensionRemoveListSource::setShared(extensions);
        manager().markAsChanged();
    }
    void TearDown() override {
        ExtensionRemoveListSource::setShared(nullptr);
        manager().clearInfo();
        RunModelFixture::TearDown();
    }
    static TrashManager& manager() { return TrashManager::sharedInstance(); }
    // Ticks everything of the entry, shared files included (as after the question).
    static void tickWholly(const AppsContainerPtr& entry) {
        // The Given confirmation ticks the shared files too, without asking.
        entry->dependenciesContainer()->setSelectionInRun(true, SelectionRun({entry}), SharedFilesConfirmation::Given);
    }
    static Summary read() {
        auto& m = manager();
        return {m.totalSize(), m.countOfSelectedApps(), m.countOfPartlySelectedApps(), m.countOfSelectedItems(),
                m.isAllSizeKnown()};
    }
public:
    // Public so the case lambdas, which reach the fixture through a TrashManagerTest reference,
    // can call it.
    std::shared_ptr<TickedExtension> extension(const std::string& name, int64_t size) {
        auto e = std::make_shared<TickedExtension>();
        e->extName = name;
        e->total = size;
        extensions->ticked.push_back(e);
        return e;
    }

protected:
    std::shared_ptr<TickedExtensions> extensions = std::make_shared<TickedExtensions>();
};

TEST_F(TrashManagerTest, TheSummaryCountsEachFileOnceAndTellsPartlyTickedEntriesApart) {
    // Before anything is ticked everything is zero and the size counts as known.
    EXPECT_EQ(read(), (Summary{0, 0, 0, 0, true}));

    // Alpha wholly, Beta only through the files it shares with Alpha.
    tickWholly(alpha);
    manager().markAsChanged();
    auto withShared = read();
    EXPECT_EQ(withShared.apps, 1);
    // Beta is partly selected only through the files it shares with alpha.
    EXPECT_EQ(withShared.partly, 1);
    // Beta's ticked files are all Alpha's too: each counts once.
    EXPECT_EQ(withShared.items, alpha->getDependencies()->getTotalCountOfDependencies());
    // Each counted file adds 100 to the total here.
    EXPECT_EQ(withShared.totalSize, 100 * withShared.items);

    // Reading again without a mark keeps the values, however the ticks changed.
    alpha->dependenciesContainer()->setSelection(false);
    // Unticking without a mark leaves the cached summary in place.
    EXPECT_EQ(read(), withShared);

    // A file still being measured is left out of the size.
    alpha->dependenciesContainer()->setSelection(false);
    beta->dependenciesContainer()->setSelection(false);
    remains->dependenciesContainer()->setSelection(false);
    auto pending = item(std::string(kCaches) + "com.example.alpha.pending");
    give(alpha, pending);
    pending->setSelection(true);
    alphaOwn->setSelection(true);
    manager().markAsChanged();
    // Worked: alphaOwn adds 100 and pending has no size yet, so the size is 100 over 2 items.
    // Alpha counts as partly selected and the size is not known.
    EXPECT_EQ(read(), (Summary{100, 0, 1, 2, false}));
    // Once measured, the coalesced selection change brings its size in.
    setSize(pending, 50);
    // Setting the size alone does not mark the manager; the change only arrives after the clock
    // advance and queue drain below.
    EXPECT_FALSE(manager().isAllSizeKnown());
    clock->advance(platform::Seconds(0.2));
    platform::drainMainQueue();
    // Now 100 plus 50 gives 150, with every size known.
    EXPECT_EQ(read(), (Summary{150, 0, 1, 2, true}));
}

TEST_F(TrashManagerTest, ExtensionsAndRemainsCountAsPartlySelectedAndAGroupAsOneApplication) {
    struct Case {
        const char* name;
        std::function<void(TrashManagerTest&)> tick;
        int64_t apps, partly;
        int64_t items = -1;  // -1: not looked at
    };
    // Extensions alone count as one partly selected item, not as applications. A wholly ticked
    // group counts as one application, with beta partly selected through the bridge file.
    const std::vector<Case> cases = {
        {"only extensions", [](TrashManagerTest& t) { t.extension("A", 5); t.extension("B", 7); }, 0, 1, 2},
        {"extensions and a partly ticked application",
         [](TrashManagerTest& t) { t.extension("A", 5); t.alphaOwn->setSelection(true); }, 0, 1, 2},
        {"a wholly ticked remains entry",
         [](TrashManagerTest& t) { t.remains->dependenciesContainer()->setSelection(true); }, 0, 1},
        {"a wholly ticked group",
         [](TrashManagerTest& t) { tickWholly(t.suite); }, 1, 1},  // and Beta through the bridge file
    };
    for (const auto& c : cases) {
        // Every case starts from nothing ticked and no extensions, since all cases share one
        // fixture.
        for (const auto& e : {alpha, beta, remains, std::static_pointer_cast<AppsContainer>(suite)})
            e->dependenciesContainer()->setSelection(false);
        extensions->ticked.clear();
        c.tick(*this);
        manager().markAsChanged();
        auto summary = read();
        EXPECT_EQ(summary.apps, c.apps) << c.name;
        EXPECT_EQ(summary.partly, c.partly) << c.name;
        if (c.items >= 0) {
            EXPECT_EQ(summary.items, c.items) << c.name;
        }
    }
    extensions->ticked.clear();
    auto late = extension("Late", 9);
    // One unsized extension is enough to make the summary's size unknown.
    late->sized = false;
    manager().markAsChanged();
    EXPECT_FALSE(manager().isAllSizeKnown());
}

TEST_F(TrashManagerTest, ATickAListChangeAndARescanEachMarkItChanged) {
    EXPECT_EQ(manager().countOfSelectedItems(), 0);
    alphaOwn->setSelection(true);  // the coalesced selection change marks it after 0.1 s
    // Still 0 right after the tick, because the coalesced change has not fired yet.
    EXPECT_EQ(manager().countOfSelectedItems(), 0);
    clock->advance(platform::Seconds(0.2));
    platform::drainMainQueue();
    EXPECT_EQ(manager().countOfSelectedItems(), 1);

    // An entry leaving the list marks it on the next turn.
    AppsListManager::GetInstance().forceRemoveFromModelAppItem(alpha);
    // Removing an entry marks the manager asynchronously, so the queue must drain before the count
    // drops.
    platform::drainMainQueue();
    EXPECT_EQ(manager().countOfSelectedItems(), 0);

    give(beta, alphaOwn);
    alphaOwn->setSelection(true);
    // Read before the mark and without advancing the clock, so the coalesced change has not fired;
    // the 1 below comes from the removal summary's mark.
    manager().countOfSelectedItems();
    ScanServices::removalSummary()->markAsChanged();  // what the catalogue does before a rescan
    EXPECT_EQ(manager().countOfSelectedItems(), 1);
}

TEST_F(TrashManagerTest, TheCurrentSelectionsRequestHoldsTheFoldersOfWhollyTickedGroups) {
    tickWholly(suite);
    tickWholly(remains);
    // The current-selection request keeps the ticks, has no custom selections, is not
    // drag-and-drop and animates the dialog.
    auto request = manager().buildCurrentSelectionSpecificRemoveInfo();
    EXPECT_FALSE(request->ignoringSelection());
    EXPECT_TRUE(request->customSelections().empty());
    EXPECT_FALSE(request->dragAndDrop());
    EXPECT_TRUE(request->displayRemoveDialogAnimated());
    // Only the wholly ticked group contributes a folder; wholly ticked remains adds none.
    EXPECT_EQ(request->emptyFolderPathsForRemove(), std::vector<std::string>{"/Applications/Suite"});

    suite->dependenciesContainer()->setSelection(false);
    // Unticking the group drops its folder from a fresh request.
    EXPECT_TRUE(manager().buildCurrentSelectionSpecificRemoveInfo()->emptyFolderPathsForRemove().empty());
}

TEST_F(TrashManagerTest, FillingARunTakesTheTicksTheExtensionsAndTheRequestsFolders) {
    tickWholly(alpha);
    tickWholly(suite);
    extension("Widget", 40);
    auto model = RemoverDisplayInfo::init();
    manager().fillRemoverDisplayInfoForSpecifiRemoveInfo(*model, manager().buildCurrentSelectionSpecificRemoveInfo());
    std::vector<std::pair<std::string, RemoveDisplayAppItemRemoveType>> apps;
    int64_t others = 0;
    for (const auto& item : model->items()) {
        // Application items are recorded by name and type; anything else must be the extension,
        // sized 40.
        if (auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item))
            apps.emplace_back(app->appItem()->displayName(), app->removeType());
        else {
            ++others;
            EXPECT_EQ(item->getCachedSize(), 40);
        }
    }
    using Type = RemoveDisplayAppItemRemoveType;
    // Beta appears as CleanUp because wholly ticking alpha also ticked the files it shares with
    // beta.
    EXPECT_EQ(apps, (std::vector<std::pair<std::string, Type>>{
                        {alpha->displayName(), Type::Uninstall},
                        {beta->displayName(), Type::CleanUp},  // through the files it shares
                        {suite->displayName(), Type::Uninstall}}));
    EXPECT_EQ(others, 1);
    EXPECT_EQ(model->emptyFolderPaths(), std::vector<std::string>{"/Applications/Suite"});
}

}  // namespace
