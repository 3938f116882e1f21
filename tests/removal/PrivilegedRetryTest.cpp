// The privileged retry on the real routes: the Finder script as the user
// through the task starter and the osascript shim, the shell and deleting
// scripts through the root helper started by a stand-in for its launcher.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/UserDefaults.h"
#include "removal/RootFileRemoveItem.h"
#include "removal/RootFileRemover.h"
#include "settings/UserDefaultsSettings.h"
#include "ShellTaskRoutes.h"
#include "support/TempRoot.h"

namespace {

// Always consents and sends to the Trash. It records the path of each resolved item, casting to
// PathOnlyFileItem, the only item type that failed() creates.
struct Journal : UnifiedRemovedInfoCheckListener {
    std::vector<std::string> resolved;
    bool finished = false;
    bool isNeedRemoveToTrash() const override { return true; }
    void askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(bool,
                                                                             std::function<void(bool)> c) override {
        c(true);
    }
    void onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const UnifiedRemoveErrorInfos& infos) override {
        for (const auto& info : infos)
            resolved.push_back(std::dynamic_pointer_cast<PathOnlyFileItem>(info->item())->getUnifiedRemoveFileItemPath());
    }
};

class PrivilegedRetry : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<TempRoot>("tester");
        routes = std::make_unique<ShellTaskRoutes>(*root, "com.quorvel.brisqo.tests");
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    void TearDown() override {
        UserDefaultsSettings::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        PathsGenerator::resetForTesting();
        routes.reset();
        root.reset();
    }

    // Wraps a plain path item with the code-1 error of a first failed removal, the form the
    // privileged remover receives.
    std::shared_ptr<RootFileRemoveItem> failed(const std::string& path) {
        auto item = std::make_shared<PathOnlyFileItem>(path);
        return std::make_shared<RootFileRemoveItem>(
            item, UnifiedRemoveErrorInfo::initWithItemError(item, platform::Error{"first", 1, "locked", nullptr}));
    }
    // Runs one request to its completion.
    void retry(const std::vector<std::shared_ptr<RootFileRemoveItem>>& items, bool permanently) {
        // The completion sets finished. The queue is pumped until then, within a bound of 20.
        // Afterwards the remover must hold no open request.
        remover->removePermanentlyListenerCompletion(items, permanently, journal, [this] { journal->finished = true; });
        ASSERT_TRUE(platform::runMainQueueUntil([this] { return journal->finished; }, 20));
        EXPECT_EQ(remover->runningRequestCount(), 0u);
    }
    size_t prompts() const { return routes->promptCount(); }

    std::unique_ptr<TempRoot> root;
    std::unique_ptr<ShellTaskRoutes> routes;
    // One remover and one journal serve every retry within a test, so the journal's flag must be
    // cleared between retries.
    std::shared_ptr<RootFileRemover> remover = RootFileRemover::make();
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(PrivilegedRetry, TheFinderScriptUnlocksTheFolderAndMovesTheFileToTheUsersTrash) {
    // Mode 0: a locked item goes to the Finder script.
    UserDefaultsSettings::GetInstance().removeMode()->setValue(0);
    const std::string folder = root->home() + "/Locked";
    const std::string file = folder + "/report.txt";
    root->write(file, "report");
    ASSERT_TRUE(platform::setFileFlags(folder, platform::kUserImmutableFlag));
    auto item = failed(file);
    // The folder's lock puts the failure in the locked-files group, and that group goes to the
    // Finder route.
    ASSERT_EQ(item->removeGroupType(), GroupType::LockedFiles);

    retry({item}, false);
    EXPECT_EQ(journal->resolved, std::vector<std::string>{file});
    EXPECT_FALSE(platform::fileInfo(file));
    EXPECT_EQ(readWholeFile(root->phys(root->home() + "/.Trash/report.txt")), "report");
    EXPECT_EQ(platform::fileFlags(folder), 0u) << "Finder clears the folder's lock";
    EXPECT_EQ(prompts(), 0u) << "the Finder script runs with the user's rights";
}

TEST_F(PrivilegedRetry, TheShellScriptMovesAsRootIntoTheUsersOwnTrashWithoutOverwriting) {
    root->write(root->home() + "/.Trash/report.txt", "older");
    const std::string file = root->home() + "/Docs/report.txt";
    root->write(file, "report");
    // With no lock and the default mode, the move runs as root behind one prompt. The existing
    // "report.txt" in the Trash stays untouched, and the new arrival becomes "report 1.txt".
    retry({failed(file)}, false);
    EXPECT_EQ(journal->resolved, std::vector<std::string>{file});
    EXPECT_EQ(readWholeFile(root->phys(root->home() + "/.Trash/report.txt")), "older");
    EXPECT_EQ(readWholeFile(root->phys(root->home() + "/.Trash/report 1.txt")), "report");
    EXPECT_EQ(prompts(), 1u);
}

TEST_F(PrivilegedRetry, ARefusedPromptLeavesEveryItemFailed) {
    routes->refusePrompts(true);
    const std::string file = root->home() + "/Docs/report.txt";
    root->write(file, "report");
    for (bool permanently : {false, true}) {
        // Without this reset, the second retry would find the flag already set and stop waiting at
        // once.
        journal->finished = false;
        // Runs once to the Trash, then once deleting. The refused prompt must leave the file in
        // place and resolve nothing either way.
        retry({failed(file)}, permanently);
        EXPECT_TRUE(journal->resolved.empty());
        EXPECT_TRUE(platform::fileInfo(file));
    }
}

TEST_F(PrivilegedRetry, DeletingRemovesLockedItemsForGood) {
    const std::string folder = root->home() + "/Locked";
    root->write(folder + "/a.txt", "a");
    root->write(folder + "/b.txt", "b");
    ASSERT_TRUE(platform::setFileFlags(folder, platform::kUserImmutableFlag));
    // b.txt also carries the system-immutable flag. Deleting still removes both, and neither
    // reaches the Trash.
    ASSERT_TRUE(platform::setFileFlags(folder + "/b.txt", platform::kSystemImmutableFlag));
    retry({failed(folder + "/a.txt"), failed(folder + "/b.txt")}, true);
    EXPECT_EQ(journal->resolved, (std::vector<std::string>{folder + "/a.txt", folder + "/b.txt"}));
    EXPECT_FALSE(platform::fileInfo(folder + "/a.txt"));
    EXPECT_FALSE(platform::fileInfo(folder + "/b.txt"));
    EXPECT_FALSE(platform::fileInfo(root->home() + "/.Trash/a.txt"));
}

}  // namespace
