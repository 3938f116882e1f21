/*
 * Tests how extension items get dependency entries from a full application scan. The fixture scans
 * a disk with two applications, one of which has its own files, plus the remains of an application
 * that is no longer there. Each test adds items to a held group and calls
 * updateDependenciesWithCompletion, then reads the dependency paths, the remains list or the
 * separation report. Size measurement runs on a worker pool, so waiting for it advances the test's
 * clock while the main queue runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ExtTestSupport.h"
#include "ScanTestSupport.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "foundation/ObjectProcessorThread.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/SeparationReport.h"
#include "platform/Dispatch.h"

namespace {

// After a whole scan: an application with its files, the remains of a
// removed one.
class ExtItemDependenciesTest : public ScanFixture {
protected:
    // Only Editor has files of its own in ~/Library. The org.gone.Chat files have no application
    // on disk, so the scan lists them under the remains. The group is created after the scan has
    // run.
    void SetUp() override {
        ScanFixture::SetUp();
        writeApp("/Applications/Editor.app", "com.example.Editor", "Editor");
        writeFile(home + "/Library/Preferences/com.example.Editor.plist");
        writeFile(home + "/Library/Caches/com.example.Editor/cache.db");
        writeApp("/Applications/Viewer.app", "com.example.Viewer", "Viewer");
        writeFile(home + "/Library/Preferences/org.gone.Chat.plist");
        writeFile(home + "/Library/Containers/org.gone.Chat/Data/file");
        ASSERT_TRUE(runFullScan());
        group = GenericExtGroup::initWithTypeAndContentPath<HeldScannerGroup>(ExtGroupTypePreferencePanes, std::nullopt);
    }
    // Held scanners are released before the fixture is torn down.
    void TearDown() override {
        HeldScanner::releaseAll();
        ScanFixture::TearDown();
    }
    // Lets the size measurements end: the measuring pool's idle workers look
    // for new work again after a poll interval of the test's clock, so the
    // clock moves on while the main queue runs.
    bool waitForSize(const std::shared_ptr<GenericExtItem>& item) {
        return platform::runMainQueueUntil(
            [&] {
                // The clock moves one idle poll interval each time the predicate is checked, for
                // up to 60 seconds in all.
                clock->advance(platform::Seconds(ObjectProcessorThread::kIdlePollSeconds));
                return item->totalSizeCalculated();
            },
            60);
    }
    // The item starts enabled and is added to the group. An explicit bundleID overrides the item's
    // own; with nullopt, the identifier is read from the bundle, as the first test shows.
    std::shared_ptr<GenericExtItem> itemAt(const std::string& path, std::optional<std::string> bundleID) {
        auto item = GenericExtItem::initWithGroupEnableStateAndContentPath(group, true, path);
        if (bundleID) item->setBundleID(bundleID);
        group->addItem(item);
        return item;
    }
    // The paths are sorted so they can be compared regardless of order. An item whose dependency
    // copy holds no value gives an empty list.
    static std::vector<std::string> dependencyPaths(const std::shared_ptr<GenericExtItem>& item) {
        std::vector<std::string> paths;
        for (const auto& dependency : item->depItemsCopy().value_or(std::vector<std::shared_ptr<ExtensionDependencyItem>>{}))
            paths.push_back(dependency->path());
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    static std::shared_ptr<AppsList> leftovers() { return AppsListManager::GetInstance().getLeftovers(); }

    std::shared_ptr<HeldScannerGroup> group;
};

TEST_F(ExtItemDependenciesTest, AnApplicationsOwnBundleBringsItsFilesUnlessAnotherEntryListsIt) {
    auto editor = itemAt("/Applications/Editor.app", std::nullopt);
    ASSERT_EQ(editor->bundleID(), "com.example.Editor");
    // The dependencies are the cache folder (not the file inside it) and the preferences plist.
    group->updateDependenciesWithCompletion({});
    EXPECT_EQ(dependencyPaths(editor), (std::vector<std::string>{home + "/Library/Caches/com.example.Editor",
                                                                 home + "/Library/Preferences/com.example.Editor.plist"}));
    // Size is not known right after the update; it is measured on the pool and needs waitForSize.
    EXPECT_FALSE(editor->totalSizeCalculated());
    ASSERT_TRUE(waitForSize(editor));

    // The same bundle listed by a second application gives nothing.
    auto bundle = AppDependencyItemGenerator::GetInstance().getCachedItemByPath("/Applications/Editor.app");
    // The entry is looked up by its lowercase "bi:" identifier, although the bundle identifier has
    // capitals.
    auto viewer = entryWithId(AppsListManager::GetInstance().getList(), "bi:com.example.viewer");
    ASSERT_TRUE(bundle && viewer);
    // Viewer's entry now also lists the Editor bundle, so the bundle has more than one claimant.
    viewer->getDependencies()->addDependencyItem(bundle);
    group->updateDependenciesWithCompletion({});
    EXPECT_FALSE(editor->hasDependencies());
    ASSERT_TRUE(waitForSize(editor));
    // With no dependencies, the total size equals the item's own file size.
    EXPECT_EQ(editor->totalSize(), editor->fileSize());
}

TEST_F(ExtItemDependenciesTest, AnExtensionTakesOverTheRemainsEntryThatAloneListsItsFile) {
    ASSERT_TRUE(entryWithId(leftovers(), "bi:org.gone.chat"));
    auto chat = itemAt(home + "/Library/Preferences/org.gone.Chat.plist", "org.gone.Chat");
    group->updateDependenciesWithCompletion({});
    // The item's own file is its path, so only the container folder is added as a dependency.
    EXPECT_EQ(dependencyPaths(chat), (std::vector<std::string>{home + "/Library/Containers/org.gone.Chat"}));
    // The remains entry that listed the file is taken out of the remains list.
    EXPECT_EQ(entryWithId(leftovers(), "bi:org.gone.chat"), nullptr);
}

TEST_F(ExtItemDependenciesTest, WithoutAFoundEntryTheDomainsOwnFilesAreTakenAndMarkedInTheReport) {
    writeFile("/Library/Screen Savers/Chat.saver/Contents/Info.plist", "x");
    // Two items at one path. Only the one with an identifier can match files by that identifier.
    auto saver = itemAt("/Library/Screen Savers/Chat.saver", "org.gone.Chat");
    auto noIdentifier = itemAt("/Library/Screen Savers/Chat.saver", std::nullopt);
    group->updateDependenciesWithCompletion({});
    // With no entry to take over, both files matching the identifier are claimed, including the
    // preferences plist.
    EXPECT_EQ(dependencyPaths(saver), (std::vector<std::string>{home + "/Library/Containers/org.gone.Chat",
                                                                home + "/Library/Preferences/org.gone.Chat.plist"}));
    EXPECT_FALSE(noIdentifier->hasDependencies());
    // The report marks this path with the word "extention", spelled as the report spells it.
    EXPECT_NE(SeparationReport::createReport().find("extention"), std::string::npos);
}

TEST_F(ExtItemDependenciesTest, DependenciesStayWhileTheSeparationCannotBeUsed) {
    auto editor = itemAt("/Applications/Editor.app", std::nullopt);
    group->updateDependenciesWithCompletion({});
    ASSERT_TRUE(editor->hasDependencies());
    // Once the separator is marked unusable, the next update leaves the existing dependencies as
    // they are.
    DependenciesTreeSeparator::GetInstance()->markAsCannotBeUsed();
    group->updateDependenciesWithCompletion({});
    EXPECT_TRUE(editor->hasDependencies());
}

}  // namespace
