/*
 * Tests the per-node data of FileItem trees built in a temporary root, and SimpleFileTree, which
 * holds entries found below a folder. A node hands out one shared data object that keeps its first
 * computed size and reports it once to a listener. File and folder counts add the found entries to
 * the node itself. SimpleFileTree returns each entry's path by index, whatever order they were
 * added in. A creation date is cached once read, but a missing date is looked up again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "foundation/FileItem.h"
#include "foundation/FileItemData.h"
#include "foundation/SimpleFileTree.h"
#include "support/TempRoot.h"

namespace {
struct SizeListener : FileItemSizeCalculationListener {
    int told = 0;
    void onFileItemSizeCalculated() override { ++told; }
};
}  // namespace

TEST(FileItemData, KeepsTheFirstSizeAndTellsItsListenerOnce) {
    TempRoot root;
    root.write("/Library/file", "12345");
    auto node = FileItem::createTreeForPath("/Library/file");
    ASSERT_TRUE(node);
    auto data = node->getData();
    // getData returns the same object each time, and that object points back at its node.
    EXPECT_EQ(node->getData(), data);
    EXPECT_EQ(data->getFileItem(), node);
    auto listener = std::make_shared<SizeListener>();
    data->setListener(listener);
    EXPECT_TRUE(data->isNeedCalculateSize());
    // The first size, 4096, wins; 8192 is ignored and the listener is told only once.
    data->onSizeCalculated(4096);
    data->onSizeCalculated(8192);
    EXPECT_EQ(data->getSize(), 4096u);
    EXPECT_FALSE(data->isSizeCalculating());
    EXPECT_EQ(listener->told, 1);
}

TEST(FileItemData, CountsTheFoundEntriesAndTheNodeItself) {
    TempRoot root;
    root.write("/Library/file");
    root.write("/Library/Folder/a");
    auto file = FileItem::createTreeForPath("/Library/file");
    auto folder = FileItem::createTreeForPath("/Library/Folder");
    ASSERT_TRUE(file && folder);
    // A plain file counts as one file and no folders.
    EXPECT_EQ(file->getData()->countOfFiles(), 1);
    EXPECT_EQ(file->getData()->countOfFolders(), 0);

    auto found = std::make_shared<SimpleFileTree>();
    // Adds a, b and Sub/c as files and Sub as a folder. That gives 3 files and 2 folders, the
    // folder node itself plus Sub.
    for (const char* name : {"a", "b", "Sub/c"})
        found->addItemWithURLIsDirIsAlias(std::string("/Library/Folder/") + name, false, false);
    found->addItemWithURLIsDirIsAlias("/Library/Folder/Sub", true, false);
    folder->getData()->setSubItems(found);
    EXPECT_EQ(folder->getData()->countOfFiles(), 3);
    EXPECT_EQ(folder->getData()->countOfFolders(), 2);
    // Index 2 is the third entry added. Valid indexes run 0 to 3, so 4 and -1 give nullptr.
    ASSERT_TRUE(found->itemAtIndex(2));
    EXPECT_EQ(found->itemAtIndex(2)->buildURL(), "/Library/Folder/Sub/c");
    EXPECT_EQ(found->itemAtIndex(4), nullptr);
    EXPECT_EQ(found->itemAtIndex(-1), nullptr);
}

TEST(SimpleFileTree, EveryEntryKeepsItsPathWhateverTheOrder) {
    // A walk's order (down, back up to a folder met before, across to a
    // sibling), then orders no walk gives: each entry answers its own path.
    const std::vector<std::string> paths = {
        "/L/F/a",         "/L/F/Sub",     "/L/F/Sub/b",  "/L/F/Sub/Deep",  "/L/F/Sub/Deep/c", "/L/F/d",
        "/L/F/Sub2",      "/L/F/Sub2/e",  "/L/F/Sub/f",  "/L/F/Sub/Deep/g", "/L/F/h",          "/L/G/i",
        "/L/F/Sub2/j",    "/L/FF/k",      "/L/F/l",      "/top",            "/L/F/Sub/Deep/m",
    };
    SimpleFileTree tree;
    // All seventeen entries are added as files; each index must rebuild the exact path added at
    // that position.
    for (const auto& path : paths) tree.addItemWithURLIsDirIsAlias(path, false, false);
    ASSERT_EQ(tree.countOfItems(), int64_t(paths.size()));
    for (size_t i = 0; i < paths.size(); ++i) {
        auto item = tree.itemAtIndex(int64_t(i));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->buildURL(), paths[i]);
    }
}

TEST(FileItemData, ReadsADateOnceAndAMissingOneAgain) {
    TempRoot root;
    root.write("/Library/file");
    auto node = FileItem::createTreeForPath("/Library/file");
    ASSERT_TRUE(node);
    auto data = node->getData();
    auto first = data->getCreationDate();
    ASSERT_TRUE(first);
    // The date was read before the file was removed, so the cached value comes back.
    std::filesystem::remove(root.phys("/Library/file"));
    EXPECT_EQ(data->getCreationDate(), first);

    root.write("/Library/other");
    auto other = FileItem::createTreeForPath("/Library/other");
    ASSERT_TRUE(other);
    std::filesystem::remove(root.phys("/Library/other"));
    // A date missing on the first read is not cached, so it is found after the file is recreated.
    EXPECT_FALSE(other->getData()->getCreationDate());
    root.write("/Library/other");
    EXPECT_TRUE(other->getData()->getCreationDate());
}
