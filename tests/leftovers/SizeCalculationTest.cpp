#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <tuple>
#include <vector>

#include "FoundFileModelTestSupport.h"
#include "foundation/SimpleFileTree.h"
#include "leftovers/SizeCalculationTask.h"
#include "platform/FileManager.h"
#include "platform/ListedFolders.h"
#include "platform/MetadataQuery.h"

namespace {

uint64_t allocated(const std::string& path) {
    auto info = platform::fileInfo(path);
    return info ? info->allocatedSize : 0;
}

class SizeCalculationFixture : public FoundFileModelFixture {
protected:
    // An application in the applications list with `count` unsized cache files.
    AppsContainerPtr listedApp(const std::string& name, int count) {
        auto list = AppsListManager::GetInstance().getList();
        auto entry = list->addAppWithIdentifier(DomainBundleIdentifier::initWithBundleId("com.example." + name));
        entry->getDependencies()->addDependencyItem(item("/Applications/" + name + ".app", APP_DEP_GROUP_EXECUTABLES));
        for (int i = 0; i < count; ++i)
            entry->getDependencies()->addDependencyItem(item(kCaches + name + "/" + std::to_string(i)));
        return entry;
    }
    static int sizedFiles(const AppsContainerPtr& entry) {
        int sized = 0;
        entry->getDependencies()->iterateAllDependencyItemsWithBlock(
            [&](const std::shared_ptr<AppDependencyItem>& i) { sized += i->isNeedCalculateSize() ? 0 : 1; });
        return sized;
    }
    // A fresh file's allocated blocks can read as none for a moment while
    // the kernel writes them back (another program's sync() starts that at
    // any time): the tests that compare allocated sizes settle the files on
    // disk before they measure.
    void settleOnDisk() const {
        const int fd = ::open(root.physical().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ::syncfs(fd);
        ::close(fd);
    }
    // Runs one measurement and delivers its report.
    bool step() {
        if (!sizeQueue->runOne()) return false;
        platform::drainMainQueue();
        return true;
    }

    const std::string kCaches = "/Users/tester/Library/Caches/";
};

TEST_F(SizeCalculationFixture, AtMostFourFilesAreMeasuredAtOnceAndEachReportStartsTheNext) {
    auto entry = listedApp("A", 10);
    settleOnDisk();
    auto& calculator = SizeCalculation::GetInstance();
    calculator.calculateSizeOfAppsInList(AppsListManager::GetInstance().getList());
    EXPECT_EQ(sizeQueue->blocks.size(), 4u);
    int steps = 0;
    while (step()) {
        ++steps;
        EXPECT_LE(sizeQueue->blocks.size(), 4u);
    }
    EXPECT_EQ(steps, 11);
    EXPECT_TRUE(entry->dependenciesContainer()->isSizeCalculated());
    uint64_t expected = allocated("/Applications/A.app");
    for (int i = 0; i < 10; ++i) expected += allocated(kCaches + "A/" + std::to_string(i));
    EXPECT_EQ(uint64_t(entry->dependenciesContainer()->getTotalSize()), expected);
}

TEST_F(SizeCalculationFixture, TheApplicationOnScreenIsMeasuredFirst) {
    auto a = listedApp("A", 5);
    auto b = listedApp("B", 5);
    auto& calculator = SizeCalculation::GetInstance();
    calculator.calculateSizeOfAppsInList(AppsListManager::GetInstance().getList());
    ASSERT_EQ(sizeQueue->blocks.size(), 4u);  // four of one application's files

    calculator.clearPriorityItems();
    calculator.calculateWithHighPrioritySizeOfAppItem(b);
    calculator.startCalculate();
    while (sizedFiles(b) < 6) ASSERT_TRUE(step());
    // The walks cancelled on the way stored nothing, and nothing of A was measured before B.
    EXPECT_EQ(sizedFiles(a), 0);
    while (step()) {
    }
    EXPECT_EQ(sizedFiles(a), 6);
}

// Files put first are also still waiting in the normal order; one already
// being measured is never walked a second time, so the limit of four holds.
TEST_F(SizeCalculationFixture, AFileBeingMeasuredIsNotStartedAgain) {
    auto a = listedApp("A", 10);
    auto& calculator = SizeCalculation::GetInstance();
    calculator.calculateSizeOfAppsInList(AppsListManager::GetInstance().getList());
    calculator.clearPriorityItems();
    calculator.calculateWithHighPrioritySizeOfAppItem(a);
    calculator.startCalculate();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(step());  // the cancelled walks report nothing
    int walks = 0;
    while (step()) {
        ++walks;
        EXPECT_LE(sizeQueue->blocks.size(), 4u);
    }
    EXPECT_EQ(walks, 11);
    EXPECT_EQ(sizedFiles(a), 11);
}

TEST_F(SizeCalculationFixture, PrioritiesNeedARegisteredList) {
    auto a = listedApp("A", 2);
    SizeCalculation::GetInstance().calculateWithHighPrioritySizeOfAppItem(a);
    SizeCalculation::GetInstance().startCalculate();
    EXPECT_TRUE(sizeQueue->blocks.empty());
}

TEST_F(SizeCalculationFixture, ACachedSizeIsTakenWithoutAWalk) {
    auto& calculator = SizeCalculation::GetInstance();
    calculator.setCachedSizes({{"/Applications/A.app", 1234}, {kCaches + "A/0", 10}});
    auto a = listedApp("A", 1);
    calculator.calculateSizeOfAppsInList(AppsListManager::GetInstance().getList());
    EXPECT_TRUE(sizeQueue->blocks.empty());
    EXPECT_EQ(a->dependenciesContainer()->getTotalSize(), 1244);
}

TEST_F(SizeCalculationFixture, AFolderCountsAllocatedSizesOutsideMultiplyLinkedFolders) {
    const std::string folder = "/Users/tester/Library/Application Support/Suite";
    root.write(folder + "/one", "1");
    for (const char* name : {"a", "b", "c"}) root.write(folder + "/Tool.app/Contents/" + name, "xyz");
    root.write(folder + "/Linked/inside", std::string(50000, 'x'));
    platform::setFolderLinkCountForTesting(folder + "/Linked", 2);
    settleOnDisk();

    auto task = SizeCalculationTask::initWithWorkThread(sizeQueue);
    SimpleFileTree tree;
    const uint64_t size = task->fastFolderSizeOfItemWithPathAndBuildFileTree(folder, &tree);
    uint64_t expected = allocated(folder + "/one");
    for (const char* name : {"a", "b", "c"}) expected += allocated(folder + "/Tool.app/Contents/" + name);
    EXPECT_EQ(size, expected);

    std::vector<std::string> names;
    for (int64_t i = 0; i < tree.countOfItems(); ++i) names.push_back(tree.itemAtIndex(i)->name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Linked", "Tool.app", "one"}));
    EXPECT_EQ(tree.countOfFiles(), 1);
    EXPECT_EQ(tree.countOfFolders(), 2);

    task->cancel();
    EXPECT_EQ(task->fastFolderSizeOfItemWithPathAndBuildFileTree(folder, nullptr), 0u);
}

// The sizes measured after a scan come from what the scan's file search
// listed: the same size and the same entries in the same order as a walk,
// each listing used once, and a walk wherever a folder below was not listed
// (the search enters no package) or nothing was kept.
TEST_F(SizeCalculationFixture, AFolderMeasuredFromTheFileSearchsListingsMatchesAWalk) {
    const std::string folder = "/Users/tester/Library/Application Support/Suite";
    root.write(folder + "/one", std::string(9000, '1'));
    root.write(folder + "/.hidden", "h");
    root.write(folder + "/Sub/Deeper/two", std::string(20000, '2'));
    root.write(folder + "/Sub/three", "3");
    root.mkdir(folder + "/Empty");
    root.write(folder + "/Linked/inside", std::string(50000, 'x'));
    platform::setFolderLinkCountForTesting(folder + "/Linked", 2);
    root.symlink(folder + "/link", folder + "/Sub");
    const std::string withPackage = "/Users/tester/Library/Caches/WithPackage";
    root.write(withPackage + "/Tool.app/Contents/a", "xyz");
    root.write(withPackage + "/b", "b");

    auto entries = [](const SimpleFileTree& tree) {
        std::vector<std::tuple<std::string, bool, bool>> all;
        for (int64_t i = 0; i < tree.countOfItems(); ++i) {
            auto item = tree.itemAtIndex(i);
            all.emplace_back(item->buildURL(), item->isDir(), item->isAlias());
        }
        return all;
    };
    auto search = [] {
        platform::indexFilesByName(
            {"/"}, [](platform::MetadataItem) {}, nullptr, [](std::string_view) { return false; });
    };
    settleOnDisk();
    auto task = SizeCalculationTask::initWithWorkThread(sizeQueue);
    SimpleFileTree walked;
    const uint64_t walkedSize = task->fastFolderSizeOfItemWithPathAndBuildFileTree(folder, &walked);
    ASSERT_GT(walkedSize, 0u);

    platform::ListedFolders::startKeeping();
    search();
    SimpleFileTree listed;
    uint64_t listedSize = 0;
    ASSERT_TRUE(task->folderSizeFromKeptListings(folder, &listed, listedSize));
    EXPECT_EQ(listedSize, walkedSize);
    EXPECT_EQ(entries(listed), entries(walked));
    SimpleFileTree again;
    EXPECT_FALSE(task->folderSizeFromKeptListings(folder, &again, listedSize));
    EXPECT_FALSE(task->folderSizeFromKeptListings(withPackage, &again, listedSize));

    platform::ListedFolders::stopKeeping();
    search();
    EXPECT_FALSE(task->folderSizeFromKeptListings(folder, &again, listedSize));
    platform::setFolderLinkCountForTesting(folder + "/Linked", 1);
}

// After a scan, what its walks kept is measured at once, without a queue hop:
// a folder from its listings (with its entries), a file from its folder's
// listing; a folder too big for that goes to the queue with its listings, and
// the main queue gets its turn back after so many entries.
TEST_F(SizeCalculationFixture, WhatTheScanKeptIsMeasuredAtOnceAFewThousandEntriesAtATime) {
    const size_t perFolder = SizeCalculationTask::kMaxEntriesMeasuredAtOnce - 48;
    const size_t folders = SizeCalculation::kMaxEntriesMeasuredPerTurn / perFolder + 2;
    auto list = AppsListManager::GetInstance().getList();
    auto entry = list->addAppWithIdentifier(DomainBundleIdentifier::initWithBundleId("com.example.A"));
    auto add = [&](const std::string& path) {
        auto added = AppDependencyItemGenerator::GetInstance().createWithDepItem(fileItem(path, APP_DEP_GROUP_CACHES));
        entry->getDependencies()->addDependencyItem(added);
        return added;
    };
    std::vector<std::shared_ptr<AppDependencyItem>> items;
    for (size_t f = 0; f < folders; ++f) {
        const std::string folder = kCaches + "F" + std::to_string(f);
        root.write(folder + "/Sub/inner", std::string(5000, 'i'));
        for (size_t i = 1; i + 1 < perFolder; ++i) root.write(folder + "/" + std::to_string(i));
        items.push_back(add(folder));
    }
    const std::string big = kCaches + "Big";
    for (size_t i = 0; i <= SizeCalculationTask::kMaxEntriesMeasuredAtOnce; ++i) root.write(big + "/" + std::to_string(i));
    root.write(kCaches + "file", std::string(9000, 'f'));
    auto bigItem = add(big);
    auto fileItemOfApp = add(kCaches + "file");
    settleOnDisk();

    platform::ListedFolders::startKeeping();
    platform::indexFilesByName(
        {"/"}, [](platform::MetadataItem) {}, nullptr, [](std::string_view) { return false; });
    auto& calculator = SizeCalculation::GetInstance();
    calculator.calculateSizeOfAppsInList(list);
    // Only the big folder went to the queue; the turn ended before every folder was measured.
    EXPECT_EQ(sizeQueue->blocks.size(), 1u);
    EXPECT_FALSE(fileItemOfApp->isNeedCalculateSize());
    EXPECT_EQ(fileItemOfApp->getFileItemData()->getSize(), allocated(kCaches + "file"));
    size_t waiting = 0;
    for (const auto& item : items) waiting += item->isNeedCalculateSize() ? 1 : 0;
    EXPECT_GE(waiting, 1u);
    EXPECT_LT(waiting, folders);

    platform::drainMainQueue();
    while (step()) {
    }
    auto task = SizeCalculationTask::initWithWorkThread(sizeQueue);
    for (const auto& item : items) {
        ASSERT_FALSE(item->isNeedCalculateSize());
        const std::string path = item->getDepFileItem()->getPath();
        SimpleFileTree walked;
        EXPECT_EQ(item->getFileItemData()->getSize(), task->fastFolderSizeOfItemWithPathAndBuildFileTree(path, &walked));
        auto listed = item->getFileItemData()->subItems();
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->countOfItems(), walked.countOfItems());
        EXPECT_EQ(listed->countOfFiles(), walked.countOfFiles());
    }
    EXPECT_FALSE(bigItem->isNeedCalculateSize());
    EXPECT_EQ(bigItem->getFileItemData()->subItems()->countOfItems(),
              int64_t(SizeCalculationTask::kMaxEntriesMeasuredAtOnce + 1));
    platform::ListedFolders::stopKeeping();
}

}  // namespace
