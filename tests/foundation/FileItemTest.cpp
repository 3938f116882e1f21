/*
 * Tests how FileItem builds node trees from folders in a temporary root, and how a refresh updates
 * them. Trees are built to a chosen depth and leave out package contents, skip-listed paths, links
 * to folders, and folders with a link count above one. listing() flattens a tree into a map from
 * path to flags, so a whole tree is compared in one check. A Recorder listener captures the add
 * and remove events that a refresh emits, which the refresh tests compare exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileItem.h"
#include "foundation/PathsGenerator.h"
#include "foundation/SystemSkipList.h"
#include "platform/FileManager.h"
#include "support/TempRoot.h"

namespace {

class FileItemTest : public ::testing::Test {
protected:
    // Members are initialized before this body runs, so root and lib already exist when the reset
    // happens. The destructor's reset likewise runs before they are destroyed.
    FileItemTest() { resetPaths(); }  // the built-in skipped paths lie in this root's home
    ~FileItemTest() override { resetPaths(); }
    static void resetPaths() {
        PathsGenerator::resetForTesting();
        SystemSkipList::resetSharedForTesting();
    }

    // Every node below `node` by full path, with its flags as "d" (folder),
    // "p" (package), "l" (link to a folder) and "c" (children loaded).
    static std::map<std::string, std::string> listing(const std::shared_ptr<FileItem>& node) {
        std::map<std::string, std::string> out;
        std::function<void(const std::shared_ptr<FileItem>&)> walk = [&](const std::shared_ptr<FileItem>& n) {
            // A null children pointer means the entries were never loaded, so the walk stops
            // there. Each child is checked against its map key and its parent link.
            if (!n->getChildren()) return;
            for (const auto& [name, child] : *n->getChildren()) {
                EXPECT_EQ(child->getNameWithExt(), name);
                EXPECT_EQ(child->getParent(), n);
                std::string flags;
                if (child->isDir()) flags += "d";
                if (child->isPackage()) flags += "p";
                if (child->isSymLink()) flags += "l";
                if (child->getChildren()) flags += "c";
                // Keys are full paths, so the sorted map makes the comparison independent of visit
                // order.
                out[child->buildFullPath()] = flags;
                walk(child);
            }
        };
        walk(node);
        return out;
    }

    TempRoot root;
    const std::string lib = root.home() + "/Library";
};

// Records the events that leave a tree, as "+path <parent" and "-path <parent".
class Recorder : public FileItemListener {
public:
    std::vector<std::string> events;
    std::shared_ptr<FileItem> getFileItemParent() override { return nullptr; }
    void onAddedFileItemToParent(const std::shared_ptr<FileItem>& item, const std::shared_ptr<FileItem>& parent) override {
        events.push_back("+" + item->buildFullPath() + " <" + parent->getNameWithExt());
    }
    void onRemovedFileItemFromParent(const std::shared_ptr<FileItem>& item,
                                     const std::shared_ptr<FileItem>& parent) override {
        events.push_back("-" + item->buildFullPath() + " <" + parent->getNameWithExt());
    }
};

}  // namespace

TEST_F(FileItemTest, ATreeOfDepthTwoLeavesOutPackagesSkippedPathsAndMultiplyLinkedFolders) {
    root.write(lib + "/Caches/com.maker.editor/Cache.db");
    root.write(lib + "/Caches/com.maker.editor/deeper/file");
    root.write(lib + "/Preferences/com.maker.app.plist");
    root.write(lib + "/Tools/Helper.app/Contents/Info.plist");
    root.write(lib + "/Calendars/Calendar Cache");
    root.write(lib + "/Linked/inner.txt");
    // A link count of 2 makes Linked listed as an entry but not treated as a folder.
    platform::setFolderLinkCountForTesting(lib + "/Linked", 2);
    root.symlink(lib + "/CachesLink", lib + "/Caches");
    root.symlink(lib + "/Dangling", "/nowhere");

    // At depth 2, Library's children and their entries are listed, but folders at depth 2 load
    // nothing. Calendars is absent because it is on the skip list.
    auto tree = FileItem::createTreeForPathWithDeep(lib, 2);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->isDir());
    EXPECT_EQ(tree->getNameWithExt(), "Library");
    EXPECT_EQ(tree->getParent(), nullptr);
    const std::map<std::string, std::string> expected = {
        {lib + "/Caches", "dc"},
        {lib + "/Caches/com.maker.editor", "d"},  // depth 2 reached: its entries are not loaded
        {lib + "/CachesLink", "l"},            // a link to a folder is not followed
        {lib + "/Dangling", ""},
        {lib + "/Linked", ""},  // link count 2: no folder
        {lib + "/Preferences", "dc"},
        {lib + "/Preferences/com.maker.app.plist", ""},
        {lib + "/Tools", "dc"},
        {lib + "/Tools/Helper.app", "dp"},  // a package is never descended
    };
    EXPECT_EQ(listing(tree), expected);

    // Unlimited depth reaches the bottom, by the same rules.
    auto full = FileItem::createTreeForPath(lib);
    ASSERT_TRUE(full);
    auto all = listing(full);
    // The file four levels down is reached, while the skipped folder and the package contents are
    // still left out.
    EXPECT_EQ(all.count(lib + "/Caches/com.maker.editor/deeper/file"), 1u);
    EXPECT_EQ(all.count(lib + "/Calendars"), 0u);
    EXPECT_EQ(all.count(lib + "/Tools/Helper.app/Contents"), 0u);
}

TEST_F(FileItemTest, OnlyThePathItselfOfTheSkipListCountsAsMissing) {
    root.write(lib + "/Calendars/Calendar Cache");
    // The skipped path itself comes back as nullptr, like a missing or empty path.
    EXPECT_EQ(FileItem::createTreeForPath(lib + "/Calendars"), nullptr);
    EXPECT_EQ(FileItem::createTreeForPath(lib + "/Nothing"), nullptr);
    EXPECT_EQ(FileItem::createTreeForPath(""), nullptr);
    // A file below the skipped folder is built normally, with null children because it is not a
    // folder.
    auto below = FileItem::createTreeForPath(lib + "/Calendars/Calendar Cache");
    ASSERT_TRUE(below);
    EXPECT_FALSE(below->isDir());
    EXPECT_EQ(below->getChildren(), nullptr);
}

TEST_F(FileItemTest, DepthZeroLoadsNoEntries) {
    root.write(lib + "/Caches/file");
    auto tree = FileItem::createTreeForPathWithDeep(lib + "/Caches", 0);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(tree->isDir());
    // Null children, not an empty list: depth 0 leaves the folder unloaded.
    EXPECT_EQ(tree->getChildren(), nullptr);
}

TEST_F(FileItemTest, ARefreshReportsExactlyTheVanishedAndTheNewEntries) {
    const std::string trash = root.home() + "/.Trash";
    root.write(trash + "/kept.txt");
    root.write(trash + "/old.txt");
    root.write(trash + "/Kept Folder/inside.txt");
    auto tree = FileItem::createTreeForPathWithDeep(trash, 1);
    ASSERT_TRUE(tree);
    auto recorder = std::make_shared<Recorder>();
    tree->setListener(recorder);
    // The kept nodes are captured to check that a refresh keeps the same objects.
    auto kept = tree->getChildrenWithName("kept.txt");
    auto keptFolder = tree->getChildrenWithName("Kept Folder");
    ASSERT_TRUE(kept && keptFolder);

    std::filesystem::remove(root.phys(trash + "/old.txt"));
    root.write(trash + "/new.txt");
    root.write(trash + "/New Folder/a.txt");
    root.write(trash + "/New Folder/b.txt");
    root.write(trash + "/Kept Folder/later.txt");  // below a kept child: not reloaded
    // Expected: old.txt removed, and New Folder added together with its two files, each reported
    // under New Folder. later.txt, inside a folder that was already there, is not reported. That
    // leaves kept.txt, Kept Folder, New Folder and new.txt: 4 children.
    tree->updateContentOfDir();

    EXPECT_EQ(recorder->events, (std::vector<std::string>{
                                    "-" + trash + "/old.txt <.Trash",
                                    "+" + trash + "/New Folder <.Trash",
                                    "+" + trash + "/New Folder/a.txt <New Folder",
                                    "+" + trash + "/New Folder/b.txt <New Folder",
                                    "+" + trash + "/new.txt <.Trash",
                                }));
    EXPECT_EQ(tree->getChildrenWithName("kept.txt"), kept);
    EXPECT_EQ(tree->getChildrenWithName("Kept Folder"), keptFolder);
    EXPECT_EQ(tree->getChildrenWithName("old.txt"), nullptr);
    EXPECT_EQ(tree->getChildren()->size(), 4u);

    // Nothing changed: nothing reported. A folder that can no longer be listed: nothing changes.
    recorder->events.clear();
    // A refresh with no change reports nothing.
    tree->updateContentOfDir();
    std::filesystem::remove_all(root.phys(trash));
    // After the folder itself is removed, the refresh keeps all 4 children and reports nothing,
    // instead of treating the failed listing as empty.
    tree->updateContentOfDir();
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(tree->getChildren()->size(), 4u);
}

TEST_F(FileItemTest, ARefreshNeverListsThroughASkippedPathAPackageOrALink) {
    const std::string trash = root.home() + "/.Trash";
    root.mkdir(trash);
    // The folder is empty when the tree is built, so every entry below comes from the later
    // refresh.
    auto tree = FileItem::createTreeForPathWithDeep(trash, -1);
    ASSERT_TRUE(tree);
    auto recorder = std::make_shared<Recorder>();
    tree->setListener(recorder);
    root.write(trash + "/Editor.app/Contents/Info.plist");
    root.symlink(trash + "/Link", lib);
    root.write(lib + "/Calendars/x");
    tree->updateContentOfDir();
    // Only the package and the link are reported. Nothing is listed inside the package, and the
    // link is not followed into Library, where Calendars/x now exists.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"+" + trash + "/Editor.app <.Trash",
                                                          "+" + trash + "/Link <.Trash"}));

    auto package = tree->getChildrenWithName("Editor.app");
    package->updateContentOfDir();
    // Refreshing the package node itself loads nothing and emits no event.
    EXPECT_EQ(package->getChildren(), nullptr);
    EXPECT_EQ(recorder->events.size(), 2u);
}

// A node made for a path alone (the root of a tree) answers what its
// folder's listing tells of the same entry.
TEST_F(FileItemTest, ANodeMadeForAPathHasTheFactsItsFolderListingGives) {
    root.write(lib + "/Caches/Cache.db");
    root.write(lib + "/Helper.app/Contents/Info.plist");
    root.write(lib + "/Linked/inner.txt");
    platform::setFolderLinkCountForTesting(lib + "/Linked", 2);
    root.write(lib + "/file.txt");
    root.symlink(lib + "/FolderLink", lib + "/Caches");
    root.symlink(lib + "/FileLink", lib + "/file.txt");
    root.symlink(lib + "/Dangling", "/nowhere");

    // "d" folder, "p" package, "l" link to a folder, "f" names a folder (links followed).
    auto facts = [](const FileItem& node) {
        std::string flags;
        if (node.isDir()) flags += "d";
        if (node.isPackage()) flags += "p";
        if (node.isSymLink()) flags += "l";
        // resolvesToFolder follows links, while isDir does not.
        if (node.resolvesToFolder()) flags += "f";
        return flags;
    };
    // Linked resolves to a folder but is not a dir, because of its link count. FolderLink is a
    // link that resolves to a folder. FileLink and Dangling have no flag.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"Caches", "df"},   {"Helper.app", "dpf"}, {"Linked", "f"}, {"file.txt", ""},
        {"FolderLink", "lf"}, {"FileLink", ""},    {"Dangling", ""},
    };
    auto folder = FileItem::createTreeForPathWithDeep(lib, 1);
    ASSERT_TRUE(folder);
    EXPECT_EQ(facts(*folder), "df");
    for (const auto& [name, expected] : rows) {
        auto listed = folder->getChildrenWithName(name);
        // Depth 0 builds the node for that path alone, with no parent listing.
        auto alone = FileItem::createTreeForPathWithDeep(lib + "/" + name, 0);
        ASSERT_TRUE(listed && alone) << name;
        EXPECT_EQ(facts(*listed), expected) << name;
        EXPECT_EQ(facts(*alone), expected) << name;
        // Even the dangling link exists as an entry.
        EXPECT_TRUE(alone->isExist()) << name;
    }
}
