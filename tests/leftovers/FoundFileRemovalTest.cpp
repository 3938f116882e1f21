// Found files removed by the item engine: every entry that listed a removed
// file drops it, a removed bundle's usage record is collected, the log of
// removed files is written, and a failure changes nothing.
#include <gtest/gtest.h>

#include "foundation/Log.h"
#include "FoundFileModelTestSupport.h"
#include "leftovers/BundleDepFileItem.h"
#include "removal/DELog.h"
#include "removal/HelperMessages.h"
#include "removal/RemoveDataCollector.h"
#include "removal/UnifiedRemover.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// Caches prefix in the test home. item() creates the file when missing.
const std::string kCaches = "/Users/tester/Library/Caches";

class FoundFileRemovalTest : public FoundFileModelFixture {
protected:
    void SetUp() override {
        FoundFileModelFixture::SetUp();
        // Helper messages go to a sink that drops them.
        setHelperMessageSinkForTesting([](const std::shared_ptr<FileMessage>&) {});
        // Empties the collector so records from earlier tests cannot be counted here.
        RemoveDataCollector::shared().takeCollectedData();
    }
    void TearDown() override {
        setHelperMessageSinkForTesting(nullptr);
        RemoveDataCollector::shared().takeCollectedData();
        FoundFileModelFixture::TearDown();
    }

    // Runs one removal pass and waits on the main queue for its completion, with a limit of 30.
    // Draining afterwards lets the blocks the completion scheduled finish before assertions run.
    std::shared_ptr<UnifiedRemover> run(bool permanently, UnifiedRemover::Items items) {
        auto remover = UnifiedRemover::initWithPermanentlyFlag(permanently);
        bool done = false;
        remover->removeItemsWithListenerCompletion(std::move(items), {}, [&] { done = true; });
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return done; }, 30));
        platform::drainMainQueue();
        return remover;
    }

    // Writes a bundle with identifier, display name and version. Converting it to a bundle record
    // is what gives the removal a usage record to collect.
    std::shared_ptr<AppDependencyItem> bundleItem(const std::string& path) {
        writeBundle(path, {{"CFBundleIdentifier", "com.example.tool"},
                           {"CFBundleDisplayName", "Tool Pro"},
                           {"CFBundleShortVersionString", "2.1"}});
        auto record = BundleDepFileItem::ConvertFromDepFileItem(fileItem(path, APP_DEP_GROUP_EXECUTABLES));
        return AppDependencyItemGenerator::GetInstance().createWithDepItem(record);
    }
    // Walks every group by index and compares pointers, so the result reflects actual group
    // contents.
    static bool lists(const std::shared_ptr<SingleAppItem>& entry, const std::shared_ptr<AppDependencyItem>& item) {
        bool found = false;
        for (const auto& name : entry->getDependencies()->getFastNamesOfGroups()) {
            auto group = entry->getDependencies()->getGroupWithName(name);
            for (int64_t i = 0; group && i < group->getCountOfItems(); ++i)
                if (group->getItemWithIndex(i) == item) found = true;
        }
        return found;
    }
};

}  // namespace

TEST_F(FoundFileRemovalTest, ARemovedFileLeavesEveryEntryThenItsUsageRecordIsCollected) {
    // Logging of removed files is switched on so the pass writes a log.
    UserDefaultsSettings::GetInstance().setLogRemovedFiles(true);
    auto tool = entry("com.example.tool");
    auto other = app("com.example.other", "/Applications/Other.app");
    auto bundle = bundleItem("/Applications/Tool.app");
    auto shared = item(kCaches + "/com.example.shared");
    tool->getDependencies()->addDependencyItem(bundle);
    tool->getDependencies()->addDependencyItem(shared);
    other->getDependencies()->addDependencyItem(shared);
    ASSERT_TRUE(lists(other, shared));

    auto remover = run(true, {shared, bundle});
    EXPECT_TRUE(remover->getNotRemovedInfo()->empty());
    EXPECT_FALSE(lists(tool, shared));
    EXPECT_FALSE(lists(other, shared));
    EXPECT_FALSE(lists(tool, bundle));
    EXPECT_FALSE(platform::fileInfo("/Applications/Tool.app", false));
    auto collected = RemoveDataCollector::shared().collectedData();
    // Only the bundle yields a record; the cache file does not.
    ASSERT_EQ(collected.size(), 1u);
    auto bundleFile = std::dynamic_pointer_cast<BundleDepFileItem>(bundle->getDepFileItem());
    ASSERT_TRUE(bundleFile);
    EXPECT_EQ(collected[0], RemovedItemDataCollected("Tool Pro", std::string("2.1"), std::string("com.example.tool"),
                                                     RemovedItemDataCollected::kNotSandboxedApp,
                                                     bundleFile->removeDataSourceKey()));

    // The pass's log of removed files was begun and written.
    ASSERT_TRUE(Log::waitForAllLogQueuesForTesting());
    auto folder = DELog::shared().logFolderPath();
    ASSERT_TRUE(folder);
    auto logs = platform::contentsOfDirectory(*folder);
    ASSERT_TRUE(logs.ok());
    // One log file for the whole pass.
    EXPECT_EQ(logs->size(), 1u);
}

TEST_F(FoundFileRemovalTest, AFailedRemovalChangesNothing) {
    auto tool = entry("com.example.tool");
    auto bundle = bundleItem("/Applications/Tool.app");
    tool->getDependencies()->addDependencyItem(bundle);
    bundle->setSelection(true);
    // A plain file at the Trash's path makes the move to the Trash fail, because run(false)
    // removes non-permanently.
    root.write("/Users/tester/.Trash", "a file where the Trash should be");

    auto remover = run(false, {bundle});
    ASSERT_EQ(remover->getNotRemovedInfo()->size(), 1u);
    EXPECT_TRUE(lists(tool, bundle));
    // The failure leaves the selection, the listing and the file itself as they were.
    EXPECT_TRUE(bundle->isSelectedForRemove());
    EXPECT_TRUE(platform::fileInfo("/Applications/Tool.app", false));
    EXPECT_TRUE(RemoveDataCollector::shared().collectedData().empty());
}

TEST_F(FoundFileRemovalTest, NamesAndIconsComeFromTheWorkspace) {
    auto bundle = bundleItem("/Applications/Tool.app");
    auto cache = item(kCaches + "/com.example.tool");
    EXPECT_EQ(bundle->getName(), platform::Workspace::displayNameAtPath("/Applications/Tool.app"));
    EXPECT_EQ(bundle->getIcon().kind, platform::WorkspaceIcon::Kind::Application);
    // A plain file's name is the last component of its path.
    EXPECT_EQ(cache->getName(), "com.example.tool");
    EXPECT_EQ(cache->getIcon().kind, platform::WorkspaceIcon::Kind::Document);
}
