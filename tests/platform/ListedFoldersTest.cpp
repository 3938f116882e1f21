#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/ListedFolders.h"

using namespace platform;

namespace {

// A listing that tells which folder it belongs to: its one entry is a file
// whose size is the folder's number.
ListedFolder numbered(size_t n) {
    ListedFolder listing;
    listing.add("file" + std::to_string(n), FileType::Regular, false, n);
    return listing;
}

class ListedFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { ListedFolders::startKeeping(); }
    void TearDown() override { ListedFolders::stopKeeping(); }
};

// Thousands of listings, as a scan keeps them, each handed out once to the
// taker of its own folder, in any order; a path that was never kept (or is
// taken a second time) gives nothing, and the end of the session forgets
// what nobody took.
TEST_F(ListedFoldersTest, ManyListingsAreEachHandedOutOnceToTheirOwnFolder) {
    std::vector<std::string> folders;
    for (size_t i = 0; i < 5000; ++i)
        folders.push_back("/Users/u/Library/Caches/f" + std::to_string(i % 97) + "/g" + std::to_string(i));
    {
        ListedFolders::Reading walk;
        for (size_t i = 0; i < folders.size(); ++i) walk.keep(folders[i], numbered(i));
        walk.keep(folders[7], numbered(99999));  // a second listing of a kept folder does not replace the first
    }
    std::vector<size_t> order(folders.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    const size_t left = order.back();
    order.pop_back();
    for (size_t i : order) {
        auto listing = ListedFolders::takeIfKept(folders[i]);
        ASSERT_TRUE(listing) << folders[i];
        ASSERT_EQ(listing->size(), 1u);
        EXPECT_EQ(listing->allocatedSize(0), i) << folders[i];
        EXPECT_FALSE(ListedFolders::takeIfKept(folders[i])) << folders[i];
    }
    EXPECT_FALSE(ListedFolders::takeIfKept("/Users/u/Library/Caches/f0/g97/never"));
    // Another spelling of a kept path is the same folder.
    EXPECT_TRUE(ListedFolders::takeIfKept("/Users/u/Library/./Caches//" + folders[left].substr(24) + "/"));
    {
        ListedFolders::Reading walk;
        walk.keep(folders[0], numbered(0));
    }
    ListedFolders::startKeeping();
    EXPECT_FALSE(ListedFolders::takeIfKept(folders[0]));
}

// A folder with the folders below it that a walk enters, taken at once:
// a multiply linked folder is not entered, and one folder missing below
// gives nothing.
TEST_F(ListedFoldersTest, AFolderIsTakenWithTheFoldersBelowIt) {
    auto keepTree = [] {
        ListedFolders::Reading walk;
        ListedFolder top;
        top.add("a", FileType::Directory, false, 0);
        top.add("linked", FileType::Directory, true, 0);
        top.add("x", FileType::Regular, false, 512);
        ListedFolder a;
        a.add("b", FileType::Directory, false, 0);
        walk.keep("/T/a/b", numbered(2));
        walk.keep("/T/a", std::move(a));
        walk.keep("/T/linked", numbered(3));
        walk.keep("/T", std::move(top));
    };
    keepTree();
    auto taken = ListedFolders::takeWithFoldersBelow("/T");
    ASSERT_TRUE(taken);
    std::vector<std::string> paths;
    for (const auto& [path, listing] : *taken) paths.push_back(path);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/T", "/T/a", "/T/a/b"}));
    EXPECT_EQ(taken->at("/T/a/b").allocatedSize(0), 2u);
    EXPECT_TRUE(ListedFolders::takeIfKept("/T/linked"));  // left where it was

    ListedFolders::startKeeping();
    keepTree();
    ASSERT_TRUE(ListedFolders::takeIfKept("/T/a/b"));
    EXPECT_FALSE(ListedFolders::takeWithFoldersBelow("/T"));
}

}  // namespace
