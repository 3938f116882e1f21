/*
 * Tests TrashCollector's two entry points with recording doubles. A factory copies the entry, the
 * dependency list and the remove type it holds into a BuiltItem. A run model keeps every item and
 * empty-folder path it receives, in order, and a request's selections and folders are set by hand.
 * The fixture adds an application "solo" with a cache file of its own to the shared-files
 * fixture's entries, and installs a ticked-extension source as the shared one. Each test ticks
 * files, calls the collector, then checks which items reached the model, in what order and with
 * what type.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "SharedFilesTestSupport.h"
#include "removal/ExtensionRemoveListSource.h"
#include "review/TrashCollector.h"

namespace {

using Dependencies = RemoveDisplayAppItemFactoryRole::Dependencies;
using Type = RemoveDisplayAppItemRemoveType;

// What a factory was holding when it built.
struct BuiltItem : RemoveDisplayItemRole {
    // Stays null for items built by TickedExtension, which is how the tests tell extension items
    // from application items.
    AppsContainerPtr entry;
    // Left empty when the factory held no dependency list, which the tests read as the whole entry
    // being handed over rather than chosen files.
    std::optional<Dependencies> dependencies;
    Type type = Type::CleanUp;
    std::string extension;  // set by extension items instead
};

class RecordingFactory : public RemoveDisplayAppItemFactoryRole {
public:
    // Copies what the factory's accessors hold at build time, so a test sees exactly what the
    // collector set on the factory before asking it to build.
    std::shared_ptr<RemoveDisplayItemRole> buildRemoveDisplayAppItem() const override {
        auto built = std::make_shared<BuiltItem>();
        built->entry = item();
        built->dependencies = dependencies();
        built->type = type();
        return built;
    }
};

class RecordingRunModel : public RemoverDisplayInfoSink {
public:
    void addRemoveDisplayItem(const std::shared_ptr<RemoveDisplayItemRole>& item) override {
        // The cast yields null for any item not built by these doubles; the tests assert non-null
        // on each item to catch that.
        items.push_back(std::dynamic_pointer_cast<BuiltItem>(item));
    }
    void addEmptyFolderPathForRemove(const std::string& path) override { folders.push_back(path); }
    // Returns a new factory on every call, so no settings from a previous build can reach the next
    // item through a shared factory.
    std::shared_ptr<RemoveDisplayAppItemFactoryRole> newRemoveDisplayAppItemFactory() const override {
        return std::make_shared<RecordingFactory>();
    }

    std::vector<std::shared_ptr<BuiltItem>> items;
    std::vector<std::string> folders;
};

class FakeRequest : public SpecificRemoveDescription {
public:
    bool ignoringSelection() const override { return ignoring; }
    // Visits the selections in stored order, including a null entry and a repeated entry, so the
    // tests can check the collector keeps that order and skips what it cannot build.
    void iterateCustomSelections(const CustomSelectionVisitor& visitor) const override {
        for (const auto& [entry, chosen] : selections) visitor(entry, chosen);
    }
    std::vector<std::string> emptyFolderPathsForRemove() const override { return folders; }

    // Defaults to ignoring the lists' ticks; the third test sets it to false to keep them.
    bool ignoring = true;
    std::vector<std::pair<AppsContainerPtr, Dependencies>> selections;
    std::vector<std::string> folders;
};

class TickedExtension : public RemoveDisplayInfoRepresentable {
public:
    explicit TickedExtension(std::string name) : m_name(std::move(name)) {}
    // Adds an item with only the extension name set, leaving entry null.
    void addRepresentationToRemoveDisplayInfo(RemoverDisplayInfoSink& info) override {
        auto built = std::make_shared<BuiltItem>();
        built->extension = m_name;
        info.addRemoveDisplayItem(built);
    }

private:
    std::string m_name;
};

class TickedExtensions : public ExtensionRemoveListSource {
public:
    // Returns whatever the test put in ticked; empty unless a test fills it.
    std::vector<std::shared_ptr<RemoveDisplayInfoRepresentable>> buildRemoveList() override { return ticked; }
    std::vector<std::shared_ptr<RemoveDisplayInfoRepresentable>> ticked;
};

class TrashCollectorTest : public SharedFilesFixture {
protected:
    void SetUp() override {
        SharedFilesFixture::SetUp();
        solo = listed("com.example.solo", "/Applications/Solo.app");
        soloOwn = item(std::string(kCaches) + "com.example.solo");
        give(solo, soloOwn);
        extensions = std::make_shared<TickedExtensions>();
        // Installed as the process-wide source; TearDown resets it to null so no extension leaks
        // into the next test.
        ExtensionRemoveListSource::setShared(extensions);
    }
    void TearDown() override {
        ExtensionRemoveListSource::setShared(nullptr);
        SharedFilesFixture::TearDown();
    }

    // Gathers every dependency item of the entry, ticked or not; the tests use its size as the
    // entry's full count.
    static Dependencies allOf(const AppsContainerPtr& entry) {
        Dependencies all;
        entry->getDependencies()->iterateAllDependencyItemsWithBlock([&](const auto& i) { all.push_back(i); });
        return all;
    }
    // Sorted so comparisons do not depend on the order the collector produced.
    static std::vector<std::string> paths(const Dependencies& items) {
        std::vector<std::string> out;
        for (const auto& i : items) out.push_back(i->getPath());
        std::sort(out.begin(), out.end());
        return out;
    }

    AppsContainerPtr solo;
    std::shared_ptr<AppDependencyItem> soloOwn;
    std::shared_ptr<TickedExtensions> extensions;
};

TEST_F(TrashCollectorTest, TheListsSelectionGivesOneItemPerTickedEntryAndTheTickedExtensions) {
    // Solo and remains are ticked wholly, and only one of alpha's own files is ticked, which
    // leaves alpha partly selected, as the assert below confirms.
    solo->dependenciesContainer()->setSelection(true);
    remains->dependenciesContainer()->setSelection(true);
    alphaOwn->setSelection(true);
    extensions->ticked = {std::make_shared<TickedExtension>("agent")};
    ASSERT_EQ(alpha->dependenciesContainer()->getRemoveState(), REMOVE_STATE_PARTLY_SELECTED);

    RecordingRunModel model;
    // A null request makes the collector read the lists' ticks and the shared extension source.
    TrashCollector::addRemoveDisplayItemsToInfoForSpecificRemove(model, nullptr);

    std::map<AppsContainerPtr, std::shared_ptr<BuiltItem>> byEntry;
    std::vector<std::string> extensionNames;
    for (const auto& built : model.items) {
        ASSERT_TRUE(built);
        // Items with an entry are keyed by it; the others can only come from the extension
        // doubles.
        if (built->entry) byEntry[built->entry] = built;
        else extensionNames.push_back(built->extension);
    }
    EXPECT_EQ(byEntry.size(), 3u);  // beta, the group and the rest are not ticked
    ASSERT_TRUE(byEntry.count(solo));
    // A wholly ticked application becomes Uninstall, while a wholly ticked remains entry and a
    // partly ticked application are CleanUp. Only the partly ticked one carries a dependency list,
    // holding just its ticked file.
    EXPECT_EQ(byEntry[solo]->type, Type::Uninstall);
    EXPECT_FALSE(byEntry[solo]->dependencies);  // a whole entry leaves its items to the model
    ASSERT_TRUE(byEntry.count(remains));
    EXPECT_EQ(byEntry[remains]->type, Type::CleanUp);
    EXPECT_FALSE(byEntry[remains]->dependencies);
    ASSERT_TRUE(byEntry.count(alpha));
    EXPECT_EQ(byEntry[alpha]->type, Type::CleanUp);
    ASSERT_TRUE(byEntry[alpha]->dependencies);
    EXPECT_EQ(paths(*byEntry[alpha]->dependencies), std::vector<std::string>{alphaOwn->getPath()});
    // The applications list comes before the leftovers list, extensions last.
    EXPECT_EQ(model.items.back()->entry, nullptr);
    EXPECT_EQ(extensionNames, std::vector<std::string>{"agent"});
    // Four items in all: the two application items at 0 and 1, remains at index 2, and the
    // extension last at 3.
    EXPECT_EQ(std::find(model.items.begin(), model.items.end(), byEntry[remains]) - model.items.begin(), 2);
    // Without a request there are no folders to remove afterwards.
    EXPECT_TRUE(model.folders.empty());
}

// With ignoring set, solo's tick and the ticked extension are left out. Each request selection
// becomes one item, typed by comparing its chosen count with the entry's full count.
TEST_F(TrashCollectorTest, AnExplicitRequestComparesItsChoiceWithAllItemsAndIgnoresTheTicks) {
    solo->dependenciesContainer()->setSelection(true);
    extensions->ticked = {std::make_shared<TickedExtension>("agent")};
    auto request = std::make_shared<FakeRequest>();
    Dependencies fewer = allOf(alpha);
    ASSERT_GT(fewer.size(), 1u);
    // Dropping one item makes the second alpha selection partial; the assert above guarantees
    // there was more than one to drop.
    fewer.pop_back();
    // The null entry must build nothing, while remains with an empty choice still builds an item;
    // alpha appears twice, once whole and once partial.
    request->selections = {{alpha, allOf(alpha)}, {beta, allOf(beta)}, {nullptr, {}}, {remains, {}}};
    request->selections.emplace_back(alpha, fewer);
    request->folders = {"/Applications/Suite", "/Applications/Other"};

    RecordingRunModel model;
    TrashCollector::addRemoveDisplayItemsToInfoForSpecificRemove(model, request);

    ASSERT_EQ(model.items.size(), 4u);  // the entry-less selection builds nothing
    struct Case { AppsContainerPtr entry; size_t chosen; Type type; };
    // Worked: alpha with all its items gives Uninstall, and so does beta. Remains with 0 chosen
    // gives CleanUp, and alpha with one item fewer gives CleanUp. The order matches the selections
    // with the null one skipped.
    const std::vector<Case> cases = {{alpha, allOf(alpha).size(), Type::Uninstall},
                                     {beta, allOf(beta).size(), Type::Uninstall},
                                     {remains, 0, Type::CleanUp},
                                     {alpha, fewer.size(), Type::CleanUp}};
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model.items[i]->entry, cases[i].entry);
        ASSERT_TRUE(model.items[i]->dependencies);
        EXPECT_EQ(model.items[i]->dependencies->size(), cases[i].chosen);
        EXPECT_EQ(model.items[i]->type, cases[i].type);
    }
    // The request's folders arrive unchanged and in request order.
    EXPECT_EQ(model.folders, request->folders);
}

TEST_F(TrashCollectorTest, OnlyARequestBringsFoldersAndARequestWithoutChoiceBringsOnlyThem) {
    auto request = std::make_shared<FakeRequest>();
    request->folders = {"/Applications/Suite"};
    RecordingRunModel explicitOnly;
    // Ignoring ticks with no selections yields folders only, no items.
    TrashCollector::addRemoveDisplayItemsToInfoForSpecificRemove(explicitOnly, request);
    EXPECT_TRUE(explicitOnly.items.empty());
    EXPECT_EQ(explicitOnly.folders, request->folders);

    // A request that keeps the lists' ticks adds its folders to them.
    solo->dependenciesContainer()->setSelection(true);
    // Keeping the ticks means the request's own selections are not used: only solo, from the
    // ticks, appears, not alpha from the selection.
    request->ignoring = false;
    request->selections = {{alpha, allOf(alpha)}};
    RecordingRunModel current;
    TrashCollector::addRemoveDisplayItemsToInfoForSpecificRemove(current, request);
    ASSERT_EQ(current.items.size(), 1u);
    EXPECT_EQ(current.items[0]->entry, solo);
    EXPECT_EQ(current.folders, request->folders);

    // Nothing ticked and no extension source: nothing at all.
    solo->dependenciesContainer()->setSelection(false);
    // With no shared extension source the collector still runs and adds nothing.
    ExtensionRemoveListSource::setShared(nullptr);
    RecordingRunModel empty;
    TrashCollector::addRemoveDisplayItemsToInfoForSpecificRemove(empty, nullptr);
    EXPECT_TRUE(empty.items.empty());
    EXPECT_TRUE(empty.folders.empty());
}

// The shared file is ticked once but sits in both alpha's and beta's remove lists, as the asserts
// show, yet it must be collected only once.
TEST_F(TrashCollectorTest, AFileTickedUnderTwoApplicationsIsCollectedOnce) {
    shared->setSelection(true);
    soloOwn->setSelection(true);
    remains->dependenciesContainer()->setSelection(true);
    ASSERT_EQ(alpha->getDependencies()->getCountOfDependenciesInRemoveList(), 1);
    ASSERT_EQ(beta->getDependencies()->getCountOfDependenciesInRemoveList(), 1);

    // SoloOwn is both pre-seeded and ticked, so it ends up twice: the collector does not
    // deduplicate against what the vector already held.
    std::vector<std::shared_ptr<AppDependencyItem>> collected{soloOwn};  // appended to, not replaced
    TrashCollector::addSelectedDependencyItemsTo(collected);
    auto expected = paths(allOf(remains));
    // Expected: all of remains' items, the shared file once, and soloOwn twice.
    expected.insert(expected.end(), {shared->getPath(), soloOwn->getPath(), soloOwn->getPath()});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths(collected), expected);
}

}  // namespace
