// The data of the remove-from-notification window: its items, their rows in
// the run model, the groups and the title of the review panel.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "foundation/ObjectProcessorThread.h"
#include "leftovers/AppDependencyGroup.h"
#include "platform/Dispatch.h"
#include "platform/Root.h"
#include "removal/DELog.h"
#include "review/RemoveDisplayAppDependencyItem.h"
#include "review/RemoveDisplayFileItem.h"
#include "RunModelTestSupport.h"
#include "strings/SelectedFilesLocalizable.h"
#include "tracking/FastRemoveItem.h"
#include "tracking/PathForRemove.h"
#include "tracking/RemoveFromNotificationInfoData.h"

namespace {

// The groups as the panel's outline would receive them.
struct RecordedGroups : RemoveDisplayItemsContainer {
    // Each entry pairs a group's name with its rows, kept in the order the data adds the groups,
    // so a test can check the order of the groups as well as their contents.
    std::vector<std::pair<std::string, std::vector<RemoveDisplayItemPtr>>> groups;
    void addFileGroupWithNameItems(const std::optional<std::string>& name,
                                   const std::vector<RemoveDisplayItemPtr>& items) override {
        groups.emplace_back(name.value_or("<none>"), items);
    }
    void addFileGroupItems(const std::vector<RemoveDisplayItemPtr>& items) override { groups.emplace_back("<none>", items); }
    // Copies out only the group names, in the order they were added, for one comparison against
    // the expected titles.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& [name, items] : groups) out.push_back(name);
        return out;
    }
};

// A file row that no item of the window made.
struct StrangerFile : RemoveDisplayFileItemDelegate {
    // A row delegate with a fixed name "stranger", a size of 10 already counted as calculated, and
    // never reported as removed; it lets a test put a row into the model that no collector item
    // produced.
    explicit StrangerFile(std::string path) : path(std::move(path)) {}
    int64_t removeDisplayItemType() const override { return 1; }
    std::optional<AppIcon> removeDisplayIcon() const override { return std::nullopt; }
    std::string removeDisplayName() const override { return "stranger"; }
    std::string removeDisplayPath() const override { return path; }
    int64_t removeDisplayFileSize() const override { return 10; }
    bool isRemoveDisplayFileSizeCalculated() const override { return true; }
    bool removeDisplayCheckIsActuallyRemoved() const override { return false; }
    void onRemoveDisplayFileItemRemoved() override {}
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override { return std::nullopt; }
    std::string path;
};

// Turns a group type into its group name and then into the localized title, so the expected titles
// follow the same route as the panel's own titles.
std::string localized(APP_DEPENDENCY_GROUP_TYPE type) {
    return AppDependencyGroup::localizedNameWithName(AppDependencyGroup::GetGroupNameByType(type));
}

class RemoveFromNotificationDataTest : public RunModelFixture {
protected:
    // The default owner of every reported path, so a test names another owner only when ownership
    // matters.
    static constexpr const char* kGone = "com.example.gone";

    // A reported path of the application "gone", written on disk unless `missing`.
    std::shared_ptr<PathForRemove> reported(const std::string& path, int32_t type, bool missing = false,
                                            std::string bundleId = kGone) {
        // Writes the file only when it is wanted and not already on disk, so existing content
        // stays; with `missing` set, a record can point at a path that never existed, as in the
        // "gone at start" case.
        if (!missing && !platform::fileInfo(path)) root.write(path, "reported data");
        return PathForRemove::initWithPathTypeForBundleId(path, type, std::move(bundleId));
    }
    // Items go straight into the collector; a null item may be passed, and the first test shows
    // that it is dropped.
    void add(const std::shared_ptr<FastRemoveItem>& item) { data->itemsCollector()->addItem(item); }
    // The run model that the panel would build, sized and checked.
    std::shared_ptr<RemoverDisplayInfo> buildModel() {
        // Fills the model from the data, then attaches the listener before the removal check runs,
        // so the listener sees the check's results.
        auto model = RemoverDisplayInfo::init();
        data->fillRemoveDisplayInfo(*model);
        model->setListener(listener);
        model->checkPosibilityOfRemoveWithListener(nullptr);
        // The check posts its work to the main queue; draining the queue here means the model is
        // fully checked when it is returned.
        platform::drainMainQueue();
        return model;
    }
    std::string title() const { return data->buildPurposeViewData()->purposeText(); }
    // Runs the size measurements of the records to their end; idle workers
    // look for work again on the test's clock.
    bool waitForSizes(const std::vector<std::shared_ptr<PathForRemove>>& records) {
        // Each turn moves the test clock forward by one idle poll period, so the worker threads,
        // which poll for work on that clock, wake up and measure; the result is true once every
        // record reports its size.
        return platform::runMainQueueUntil([&] {
            clock->advance(platform::Seconds(ObjectProcessorThread::kIdlePollSeconds));
            for (const auto& record : records)
                if (!record->isSizeCalculated()) return false;
            return true;
        }, 30);
    }

    // A fresh data object for each test; the title test replaces it for each of its cases so that
    // items do not build up across cases.
    std::shared_ptr<RemoveFromNotificationInfoData> data = std::make_shared<RemoveFromNotificationInfoData>();
};

}  // namespace

TEST_F(RemoveFromNotificationDataTest, ReportedPathsAndFoundFilesAreGroupedByTypeEachPathOnce) {
    const std::string prefsPath = std::string(kPrefs) + "com.example.gone.plist";
    const std::string cachePath = std::string(kCaches) + "com.example.gone.reported";
    const std::string bundlePath = root.home() + "/.Trash/Gone.app";
    // The trashed bundle needs a file inside it, so its record points at a real directory and can
    // be measured.
    root.write(bundlePath + "/Contents/Info.plist", "<plist/>");
    auto prefs = reported(prefsPath, APP_DEP_GROUP_PREFERENCES);
    // A record that already has a size skips measurement, which the checks further down rely on.
    prefs->setSize(4242);  // the size the message carried
    auto cache = reported(cachePath, APP_DEP_GROUP_CACHES);
    auto bundle = reported(bundlePath, APP_DEP_GROUP_EXECUTABLES);
    // The message lists the preferences before the cache.
    for (const auto& record : {prefs, cache, bundle}) add(FastRemoveItem::initWithPathForRemove(record));
    // A found file that Alpha and Beta both list, and Alpha's cache that the
    // message reported too (found first here: the first addition stays).
    add(FastRemoveItem::initWithDependencyItemWithGroupName(shared, "Preferences"));
    // Adding Alpha's cache as a found file first means the later reported record for the same path
    // is the duplicate that gets dropped.
    add(FastRemoveItem::initWithDependencyItemWithGroupName(alphaOwn, "Caches"));
    add(FastRemoveItem::initWithPathForRemove(reported(alphaOwn->getPath(), APP_DEP_GROUP_CACHES)));
    add(nullptr);
    // Five items: prefs, cache, bundle, the shared file and Alpha's cache; the duplicate path and
    // the null item add nothing.
    ASSERT_EQ(data->itemsCollector()->itemsForRemove().size(), 5u);

    // Only the paths without a size are measured; the message's size stays.
    EXPECT_FALSE(cache->isSizeCalculated());
    // Only cache and bundle are waited on; prefs had its size already and keeps it.
    ASSERT_TRUE(waitForSizes({cache, bundle}));
    EXPECT_GT(cache->getSize(), 0u);
    EXPECT_EQ(prefs->getSize(), 4242u);

    const auto& items = data->itemsCollector()->itemsForRemove();
    // items[3] is the shared file, which both Alpha and Beta list, so either owner is accepted;
    // owner identifiers are "bi:" followed by the bundle identifier.
    const std::string sharedOwner = items[3]->domainIdentifier() ? items[3]->domainIdentifier()->uniqueIdentifier() : "";
    EXPECT_TRUE(sharedOwner == "bi:com.example.alpha" || sharedOwner == "bi:com.example.beta") << sharedOwner;
    EXPECT_EQ(items[0]->domainIdentifier()->uniqueIdentifier(), "bi:com.example.gone");
    EXPECT_EQ(items[0]->pathValueForRemove(), prefsPath);
    // A found file has no path value for removal; only the reported records carry one, as items[0]
    // does.
    EXPECT_EQ(items[3]->pathValueForRemove(), std::nullopt);

    auto model = buildModel();
    // A row the collector did not make goes to the undefined group.
    RemoveDisplayItemPtr stranger =
        RemoveDisplayFileItem::initWithDelegate(std::make_shared<StrangerFile>(std::string(kCaches) + "com.example.stranger"));
    model->addRemoveDisplayItem(stranger);
    data->addItemsFrom(*model);
    // Six items: the five from the collector plus the stranger row taken from the model.
    EXPECT_EQ(data->countOfItems(), 6);
    EXPECT_TRUE(data->isSizeCalculated());
    ASSERT_TRUE(data->selectedSize());
    // The selected size includes the found files as well, so it can only be at least the two
    // reported sizes, for example 4242 plus the measured cache size.
    EXPECT_GE(*data->selectedSize(), 4242u + cache->getSize());

    RecordedGroups groups;
    data->addTo(groups);
    // The groups come in a fixed order: the undefined group, then executables, caches and
    // preferences. This is not the order of the message, which listed preferences first.
    EXPECT_EQ(groups.names(), (std::vector<std::string>{AppDependencyGroup::localizedNameWithName("Group not defined"),
                                                        localized(APP_DEP_GROUP_EXECUTABLES), localized(APP_DEP_GROUP_CACHES),
                                                        localized(APP_DEP_GROUP_PREFERENCES)}));
    ASSERT_EQ(groups.groups.size(), 4u);
    EXPECT_EQ(groups.groups[0].second, std::vector<RemoveDisplayItemPtr>{stranger});
    // In each group, the rows in the order the model visits them.
    const auto& caches = groups.groups[2].second;
    ASSERT_EQ(caches.size(), 2u);
    // Within the caches group, the reported cache row comes before Alpha's found cache, which is
    // shown as a dependency row.
    EXPECT_EQ(caches[0]->getCachedName(), "com.example.gone.reported");
    EXPECT_TRUE(std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(caches[1]));
    EXPECT_EQ(groups.groups[3].second.size(), 2u);
    // The preferences group holds the reported prefs file, still at the size the message carried,
    // and the shared found file.
    EXPECT_EQ(groups.groups[3].second[0]->getCachedSize(), 4242);
}

TEST_F(RemoveFromNotificationDataTest, AReportedPathIsNeverRetriedWithPrivilegesAndIsLoggedUnderItsOwner) {
    const std::string path = std::string(kCaches) + "com.example.gone";
    add(FastRemoveItem::initWithPathForRemove(reported(path, APP_DEP_GROUP_CACHES)));
    add(FastRemoveItem::initWithDependencyItemWithGroupName(alphaOwn, "Caches"));
    auto model = buildModel();
    ASSERT_EQ(model->items().size(), 2u);
    // Collects the engine items row by row, so index 0 belongs to the reported path added first
    // and index 1 to Alpha's found cache.
    std::vector<std::shared_ptr<UnifiedRemoveItem>> engineItems;
    for (const auto& row : model->items())
        row->enumerateRemovePairs([&](const RemoveDisplayItemPtr&, const std::shared_ptr<UnifiedRemoveItem>& item) {
            engineItems.push_back(item);
        });
    ASSERT_EQ(engineItems.size(), 2u);
    auto reportedFile = asUnifiedRemoveFileItem(engineItems[0]);
    auto foundFile = asUnifiedRemoveFileItem(engineItems[1]);
    ASSERT_TRUE(reportedFile && foundFile);
    // A reported path must not be retried with raised privileges; a found file may be.
    EXPECT_FALSE(reportedFile->isPrivilegedRetryAllowed());
    EXPECT_TRUE(foundFile->isPrivilegedRetryAllowed());
    auto logSource = std::dynamic_pointer_cast<const DELogSourceItem>(engineItems[0]);
    ASSERT_TRUE(logSource);
    auto info = logSource->removedFilesLogInfo();
    ASSERT_TRUE(info);
    // The log entry of a reported path is grouped under its owner's "bi:" identifier and keeps the
    // path exactly as reported.
    EXPECT_EQ(info->groupIdentifier, "bi:com.example.gone");
    EXPECT_EQ(info->path, path);
}

TEST_F(RemoveFromNotificationDataTest, TheTitleFollowsThePanelsState) {
    using State = SelectedFilesLocalizable::RemoveFromNotificationDialogState;
    struct Case {
        const char* name;
        bool everythingGone;
        bool runWithoutErrors;
        std::string expected;
    };
    const Case cases[] = {
        {"detected", false, false, SelectedFilesLocalizable::dialogTitleForRemoveFromNotificationWithCountState(2, State::other)},
        {"gone at start", true, false, "Uninstallation completed"},
        {"removed", false, true, "<b>2 item(s)</b> were successfully removed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        data = std::make_shared<RemoveFromNotificationInfoData>();
        const std::string base = std::string(kCaches) + "com.example.gone." + c.name;
        for (const char* suffix : {".a", ".b"})
            // Each a cache the helper names after its application's identifier.
            add(FastRemoveItem::initWithPathForRemove(reported(base + suffix, APP_DEP_GROUP_CACHES, c.everythingGone,
                                                               platform::lastPathComponent(base + suffix))));
        std::vector<std::shared_ptr<PathForRemove>> records;
        for (const auto& item : data->itemsCollector()->itemsForRemove()) records.push_back(item->pathForRemove());
        // Files that are missing must also finish measuring before the model is built.
        ASSERT_TRUE(waitForSizes(records));
        auto model = buildModel();
        std::optional<bool> answer;
        // The completion says whether every item was already gone; it runs on the main queue, so
        // the queue is drained before the answer is checked.
        data->validateIsAlreadyFullyRemovedInfoWithCompletion(model, [&](bool fully) { answer = fully; });
        platform::drainMainQueue();
        ASSERT_EQ(answer, c.everythingGone);
        EXPECT_EQ(data->isFullyRemovedAtStart(), c.everythingGone);
        if (c.runWithoutErrors) {
            // Only the "removed" case runs the removal to its end and then marks the data as
            // successfully removed, which selects the count-of-removed-items title.
            auto run = start(model);
            ASSERT_TRUE(run);
            run->finish();
            platform::drainMainQueue();
            ASSERT_TRUE(model->isFullyRemoved());
            data->setIsSuccessfullyRemoved(true);
        }
        // The data takes its items from the model before the title is read, because the title
        // depends on them.
        data->addItemsFrom(*model);
        EXPECT_EQ(title(), c.expected);
        EXPECT_EQ(data->isSuccessfullyRemoved(), c.runWithoutErrors);
    }
}
