// The privileged retry on the real routes: the Finder script as the user
// through the task starter and the osascript shim, the shell and deleting
// scripts through the root helper started by a stand-in for its launcher.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/UserDefaults.h"
#include "foundation/PathsGenerator.h"
#include "removal/BashSudoLauncher.h"
#include "removal/BashTasksManager.h"
#include "removal/RootFileRemoveItem.h"
#include "removal/RootFileRemover.h"
#include "settings/UserDefaultsSettings.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kBundle = "/Applications/Brisqo Pro.app";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct FileItem : UnifiedRemoveFileItem {
    explicit FileItem(std::string p) : path(std::move(p)) {}
    std::string path;
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>&) override {}
    void onUnifiedRemoveItemRemoveCompleted(bool, const std::optional<platform::Error>&) override {}
    std::string getUnifiedRemoveFileItemPath() const override { return path; }
};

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
            resolved.push_back(std::dynamic_pointer_cast<FileItem>(info->item())->getUnifiedRemoveFileItemPath());
    }
};

class PrivilegedRetry : public ::testing::Test {
protected:
    void SetUp() override {
        root = std::make_unique<TempRoot>("tester");
        platform::setCommandShimsFolder(BRISQO_TEST_SHIMS_DIR);
        root->write(std::string(kBundle) + "/Contents/Info.plist",
                    platform::toXmlPropertyList(platform::PlistDict{{"CFBundleIdentifier", "com.quorvel.brisqo.tests"},
                                                                     {"CFBundleName", "Brisqo Pro"}}));
        root->write(std::string(kBundle) + "/Contents/Resources/astask3.db", readAll(BRISQO_TEST_TASK_STARTER));
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath(kBundle));
        std::string tmpl = (fs::temp_directory_path() / "brisqo-retry-XXXXXX").string();
        ASSERT_TRUE(::mkdtemp(tmpl.data()));
        work = tmpl;
        BashSudoLauncher::setHelperProgram(BRISQO_TEST_ROOT_HELPER);
        BashSudoLauncher::setLauncherCommand(
            {"/bin/bash", BRISQO_TEST_STAND_IN_LAUNCHER, work + "/prompts", work + "/refuse"});
        BashTasksManager::resetSharedForTesting();
        PathsGenerator::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        UserDefaultsSettings::resetForTesting();
    }
    void TearDown() override {
        BashTasksManager::resetSharedForTesting();
        BashSudoLauncher::setLauncherCommand({});
        BashSudoLauncher::setHelperProgram("");
        platform::Bundle::setMainBundleForTesting(nullptr);
        platform::setCommandShimsFolder("");
        UserDefaultsSettings::resetForTesting();
        platform::UserDefaults::resetStandardForTesting();
        PathsGenerator::resetForTesting();
        root.reset();
        fs::remove_all(work);
    }

    std::shared_ptr<RootFileRemoveItem> failed(const std::string& path) {
        auto item = std::make_shared<FileItem>(path);
        return std::make_shared<RootFileRemoveItem>(
            item, UnifiedRemoveErrorInfo::initWithItemError(item, platform::Error{"first", 1, "locked", nullptr}));
    }
    // Runs one request to its completion.
    void retry(const std::vector<std::shared_ptr<RootFileRemoveItem>>& items, bool permanently) {
        remover->removePermanentlyListenerCompletion(items, permanently, journal, [this] { journal->finished = true; });
        ASSERT_TRUE(platform::runMainQueueUntil([this] { return journal->finished; }, 20));
        EXPECT_EQ(remover->runningRequestCount(), 0u);
    }
    size_t prompts() const {
        std::ifstream in(work + "/prompts");
        size_t n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }

    std::unique_ptr<TempRoot> root;
    std::string work;
    std::shared_ptr<RootFileRemover> remover = RootFileRemover::make();
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
};

TEST_F(PrivilegedRetry, TheFinderScriptUnlocksTheFolderAndMovesTheFileToTheUsersTrash) {
    UserDefaultsSettings::GetInstance().removeMode()->setValue(0);
    const std::string folder = root->home() + "/Locked";
    const std::string file = folder + "/report.txt";
    root->write(file, "report");
    ASSERT_TRUE(platform::setFileFlags(folder, platform::kUserImmutableFlag));
    auto item = failed(file);
    ASSERT_EQ(item->removeGroupType(), GroupType::LockedFiles);

    retry({item}, false);
    EXPECT_EQ(journal->resolved, std::vector<std::string>{file});
    EXPECT_FALSE(platform::fileInfo(file));
    EXPECT_EQ(readAll(root->phys(root->home() + "/.Trash/report.txt")), "report");
    EXPECT_EQ(platform::fileFlags(folder), 0u) << "Finder clears the folder's lock";
    EXPECT_EQ(prompts(), 0u) << "the Finder script runs with the user's rights";
}

TEST_F(PrivilegedRetry, TheShellScriptMovesAsRootIntoTheUsersOwnTrashWithoutOverwriting) {
    root->write(root->home() + "/.Trash/report.txt", "older");
    const std::string file = root->home() + "/Docs/report.txt";
    root->write(file, "report");
    retry({failed(file)}, false);
    EXPECT_EQ(journal->resolved, std::vector<std::string>{file});
    EXPECT_EQ(readAll(root->phys(root->home() + "/.Trash/report.txt")), "older");
    EXPECT_EQ(readAll(root->phys(root->home() + "/.Trash/report 1.txt")), "report");
    EXPECT_EQ(prompts(), 1u);
}

TEST_F(PrivilegedRetry, ARefusedPromptLeavesEveryItemFailed) {
    std::ofstream(work + "/refuse") << "";
    const std::string file = root->home() + "/Docs/report.txt";
    root->write(file, "report");
    for (bool permanently : {false, true}) {
        journal->finished = false;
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
    ASSERT_TRUE(platform::setFileFlags(folder + "/b.txt", platform::kSystemImmutableFlag));
    retry({failed(folder + "/a.txt"), failed(folder + "/b.txt")}, true);
    EXPECT_EQ(journal->resolved, (std::vector<std::string>{folder + "/a.txt", folder + "/b.txt"}));
    EXPECT_FALSE(platform::fileInfo(folder + "/a.txt"));
    EXPECT_FALSE(platform::fileInfo(folder + "/b.txt"));
    EXPECT_FALSE(platform::fileInfo(root->home() + "/.Trash/a.txt"));
}

}  // namespace
