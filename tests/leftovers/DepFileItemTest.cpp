/*
 * Checks how a file item derives the name it is matched by, how placing it on tree nodes with a
 * separator type moves it between nodes, how a folder placed above it limits where it may go, and
 * what a copy keeps. Each test creates files under the fixture's temporary root and wraps them
 * with the fixture's fileItem helper. It then places them on nodes that node() finds or creates in
 * the one root tree the fixture owns for that test.
 */
#include <gtest/gtest.h>

#include "BundleTreeTestSupport.h"
#include "foundation/FileItem.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/RootTreeNode.h"

namespace {

class DepFileItemTest : public BundleTreeFixture {
protected:
    std::shared_ptr<BundleTreeNode> node(const std::string& bundleId) {
        return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(
            DomainBundleIdentifier::initWithBundleId(bundleId), tree, true);
    }
    // Declared before tree on purpose: members are initialised in declaration order, and tree's
    // initialiser reads listener.
    std::shared_ptr<RecordingTreeListener> listener = std::make_shared<RecordingTreeListener>();
    std::shared_ptr<RootTreeNode> tree = RootTreeNode::initWithParentWithListener(nullptr, listener);
};

TEST_F(DepFileItemTest, NameUsedToSeparate) {
    root.mkdir("~/Library/Containers/com.vendor.App");
    root.write("~/Library/Preferences/com.vendor.App.plist");
    root.write("~/Library/Caches/.hidden.db");
    root.mkdir("~/Library/Caches/.config");
    root.write("~/Library/Caches/data.sqlite-wal");
    // Expected names: a folder keeps its whole name, dots included, and loses only a leading dot,
    // as ".config" becomes "config". A file also loses its last extension, so ".hidden.db" becomes
    // "hidden" and "com.vendor.App.plist" becomes "com.vendor.App".
    const std::vector<std::pair<std::string, std::string>> cases{
        {"~/Library/Containers/com.vendor.App", "com.vendor.App"},
        {"~/Library/Preferences/com.vendor.App.plist", "com.vendor.App"},
        {"~/Library/Caches/.hidden.db", "hidden"},
        {"~/Library/Caches/.config", "config"},
        {"~/Library/Caches/data.sqlite-wal", "data"},
    };
    for (const auto& [path, expected] : cases) {
        // substr(1) drops the "~" so the rest of the path joins the temporary home.
        auto item = fileItem(root.home() + path.substr(1));
        EXPECT_EQ(item->getNameUsedToSeparateItem(), expected) << path;
    }
    // An item with no file still answers: it has an empty path and an empty name, and it does not
    // exist.
    auto none = DepFileItem::initWithFileItemWithGroup(nullptr, 3);
    EXPECT_EQ(none->getPath(), "");
    EXPECT_EQ(none->getNameUsedToSeparateItem(), "");
    EXPECT_FALSE(none->isExist());
}

TEST_F(DepFileItemTest, OnlyAStrongerTypeMovesTheFile) {
    root.write("~/Library/Logs/Editor.log");
    auto item = fileItem(root.home() + "/Library/Logs/Editor.log", 11);
    auto editor = node("com.vendor.editor");
    auto other = node("com.other.app");

    // The first placement holds. A second FULL_NAME placement and a PARTIAL_NAME placement on
    // another node leave it on editor, so an equal or weaker type never moves it.
    item->addToBundleTreeNodeWithSeparatorType(editor, SEPARATOR_FULL_NAME);
    item->addToBundleTreeNodeWithSeparatorType(other, SEPARATOR_FULL_NAME);
    item->addToBundleTreeNodeWithSeparatorType(other, SEPARATOR_PARTIAL_NAME);
    EXPECT_EQ(item->getCurrentBundleTree(), editor);
    EXPECT_EQ(editor->getDependencies().count(item->getPath()), 1u);

    // A KNOWLEDGE_BASE_RECORD placement outranks FULL_NAME, so the item moves and editor's
    // dependency map loses its path.
    item->addToBundleTreeNodeWithSeparatorType(other, SEPARATOR_KNOWLEDGE_BASE_RECORD);
    EXPECT_EQ(item->getCurrentBundleTree(), other);
    EXPECT_EQ(item->getCurrentSeparatorType(), SEPARATOR_KNOWLEDGE_BASE_RECORD);
    EXPECT_TRUE(editor->getDependencies().empty());
    EXPECT_EQ(other->getDependencies().count(item->getPath()), 1u);

    // This clears the placement and removes the path from the node's dependencies, so the next
    // placement is taken whatever its type.
    item->prepareForReseparate();
    EXPECT_EQ(item->getCurrentBundleTree(), nullptr);
    EXPECT_TRUE(other->getDependencies().empty());
    item->addToBundleTreeNodeWithSeparatorType(editor, SEPARATOR_PARTIAL_DOMAIN);
    EXPECT_EQ(item->getCurrentBundleTree(), editor);
}

TEST_F(DepFileItemTest, AFileInsideAPlacedFolderStaysBelowTheFolderNode) {
    root.write("~/Library/Application Support/Vendor/App/data.db");
    auto folder = fileItem(root.home() + "/Library/Application Support/Vendor", 3);
    auto file = fileItem(root.home() + "/Library/Application Support/Vendor/App/data.db", 3);
    file->setParentDepFileItem(folder);
    folder->addToBundleTreeNodeWithSeparatorType(node("com.vendor"), SEPARATOR_PARTIAL_NAME);

    // Neither the folder's own node nor an unrelated node takes the file. It stays NOT_SEPARATED
    // until it is offered a node whose identifier extends the folder's.
    file->addToBundleTreeNodeWithSeparatorType(node("com.vendor"), SEPARATOR_FULL_NAME);
    file->addToBundleTreeNodeWithSeparatorType(node("com.other"), SEPARATOR_FULL_NAME);
    EXPECT_EQ(file->getCurrentSeparatorType(), SEPARATOR_NOT_SEPARATED);
    file->addToBundleTreeNodeWithSeparatorType(node("com.vendor.app"), SEPARATOR_FULL_NAME);
    EXPECT_EQ(file->getCurrentBundleTree(), node("com.vendor.app"));
}

// A copy keeps the path and the group, but starts with no node, no separator type and no skip-list
// flag.
TEST_F(DepFileItemTest, CopiesStartUnassignedAndOutOfTheSkipList) {
    root.write("~/Library/Caches/x.db");
    auto item = fileItem(root.home() + "/Library/Caches/x.db", 8);
    item->setIsInSkipList(true);
    item->addToBundleTreeNodeWithSeparatorType(node("com.vendor.app"), SEPARATOR_FULL_DOMAIN);
    auto copy = item->createCopyOfDepFileItem();
    EXPECT_FALSE(copy->isInSkipList());
    EXPECT_EQ(copy->getCurrentSeparatorType(), SEPARATOR_NOT_SEPARATED);
    EXPECT_EQ(copy->getCurrentBundleTree(), nullptr);
    EXPECT_EQ(copy->getGroupType(), 8);
    EXPECT_EQ(copy->getPath(), item->getPath());
}

}  // namespace
