// Routes by which files the user did not choose, or that another installed
// application uses, used to reach a removal: each now stops at the one
// ownership check (or the shared-files gate before it).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "RunModelTestSupport.h"
#include "catalogue/SelectionMemory.h"
#include "leftovers/RemovalOwnershipCheck.h"
#include "platform/Dispatch.h"
#include "tracking/FastRemoveItem.h"
#include "tracking/PathForRemove.h"
#include "tracking/RemoveFromNotificationInfoData.h"

namespace {

class RemovalRoutesTest : public RunModelFixture {
protected:
    void SetUp() override {
        RunModelFixture::SetUp();
        RemovalOwnershipCheck::resetForTesting();
    }
    void TearDown() override {
        RemovalOwnershipCheck::resetForTesting();
        RunModelFixture::TearDown();
    }
    std::string home(const std::string& rest) const { return root.home() + rest; }

    // A try of the run model the window's data fills; the paths it hands to
    // the engine.
    std::set<std::string> handedOver(RemoveFromNotificationInfoData& data) {
        auto model = RemoverDisplayInfo::init();
        data.fillRemoveDisplayInfo(*model);
        model->checkPosibilityOfRemoveWithListener(nullptr);
        platform::drainMainQueue();
        const size_t before = runs.size();
        model->removeWithMainWindow({});
        platform::drainMainQueue();
        std::set<std::string> paths;
        if (runs.size() > before)
            for (const auto& item : runs.back()->items())
                if (auto file = asUnifiedRemoveFileItem(item)) paths.insert(file->getUnifiedRemoveFileItemPath());
        refusedRows.clear();
        for (const auto& row : model->items())
            if (row->removeError() && row->removeError()->code == RemoverDisplayInfo::kRefusedErrorCode)
                refusedRows.insert(row->removeError()->message);
        return paths;
    }
    std::shared_ptr<PathForRemove> reported(const std::string& path, int32_t type, const std::string& bundleId) {
        if (!platform::fileInfo(path)) root.write(path, "reported");
        auto record = PathForRemove::initWithPathTypeForBundleId(path, type, bundleId);
        record->setSize(10);
        return record;
    }

    std::set<std::string> refusedRows;
};

// Route 1: the Trash helper names remains after the trashed bundle's
// identifier and executable only; a download calling itself com.apple.Notes
// with an executable named Sync, or an identifier as short as "com", took
// other applications' data.
TEST_F(RemovalRoutesTest, TheHelpersReportReachesOnlyTheTrashedApplicationsOwnRemains) {
    listed("com.apple.Notes", "/System/Applications/Notes.app");
    listed("com.cloudco.sync", "/Applications/Sync.app");
    const std::string notesContainer = home("/Library/Containers/com.apple.Notes");
    const std::string syncData = home("/Library/Application Support/Sync");
    const std::string someAgent = home("/Library/LaunchAgents/com.cloudco.sync.agent.plist");
    const std::string trashedCache = home("/Library/Caches/com.trashed.app");
    root.write(notesContainer + "/data");
    root.write(syncData + "/db");
    RemoveFromNotificationInfoData data;
    for (const auto& record : {reported(notesContainer, 9, "com.apple.Notes"), reported(syncData, 3, "com.apple.Notes"),
                               reported(someAgent, 3, "com"), reported(trashedCache, 8, "com.trashed.app")})
        data.itemsCollector()->addItem(FastRemoveItem::initWithPathForRemove(record));
    EXPECT_EQ(handedOver(data), (std::set<std::string>{trashedCache}));
    EXPECT_EQ(refusedRows.size(), 3u);  // each refused row carries its reason
}

// Route 2: the remove-from-notification window added every file of the
// entries it was given, shared ones included, without the question.
TEST_F(RemovalRoutesTest, TheNotificationWindowsRunKeepsFilesAnotherInstalledApplicationUses) {
    RemoveFromNotificationInfoData data;
    data.itemsCollector()->addRunIdentifier(alpha->domainIdentifier()->uniqueIdentifier());
    alpha->getDependencies()->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& file) {
        data.itemsCollector()->addItem(FastRemoveItem::initWithDependencyItemWithGroupName(file, "Caches"));
    });
    const auto paths = handedOver(data);
    EXPECT_TRUE(paths.count(alphaOwn->getPath()));
    EXPECT_TRUE(paths.count(withRemains->getPath()));  // a remains entry is no installed application
    EXPECT_FALSE(paths.count(shared->getPath()));
    EXPECT_FALSE(paths.count(sharedHelper->getPath()));
}

// Route 3: ticks kept across a partial rescan came back without the gate, so
// a file that had just become shared stayed ticked.
TEST_F(RemovalRoutesTest, AKeptTickOfAFileThatBecameSharedIsNotRestored) {
    SharedFilesGate::selectEntries({alpha}, SharedFilesConfirmation::NotGiven);
    SharedFilesGate::selectEntries({beta}, SharedFilesConfirmation::Given);
    ASSERT_TRUE(alphaOwn->isSelectedForRemove());
    ASSERT_TRUE(shared->isSelectedForRemove());
    SelectionMemory memory;
    memory.saveSelectionOfList(AppsListManager::GetInstance().getList());
    // The rescan: an application dropped meanwhile lists Alpha's cache.
    auto gamma = listed("com.example.gamma", "/Applications/Gamma.app");
    give(gamma, alphaOwn);
    for (const auto& file : {alphaOwn, shared, sharedHelper, withRemains}) file->setSelection(false);
    memory.applySelectionToList(AppsListManager::GetInstance().getList());
    EXPECT_FALSE(alphaOwn->isSelectedForRemove());
    // The user had agreed to take the shared file from Alpha when ticking Beta.
    EXPECT_TRUE(shared->isSelectedForRemove());
    EXPECT_TRUE(withRemains->isSelectedForRemove());
}

}  // namespace
