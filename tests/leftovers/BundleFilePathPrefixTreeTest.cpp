// The tree of path prefixes behind the skip list and the found-file lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "knowledge/BundleFilePathPrefixTree.h"

namespace {

using Paths = std::vector<std::string>;

// The path "/a//b/" is stored as "/a/b": doubled and trailing slashes collapse, and "a/b" without
// a leading slash is read as rooted. "/a" exists only as an inner node, so containsPath is true
// but it has no terminator prefix. Components match exactly and case-sensitively, so "/a/bc" and
// "/A/b" find nothing.
TEST(BundleFilePathPrefixTreeTest, APathAnswersForItselfAndWhatLiesBelowIt) {
    BundleFilePathPrefixTree tree;
    tree.addPath("/a//b/");
    EXPECT_TRUE(tree.containsPath("/a"));
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath("/a"));
    EXPECT_FALSE(tree.containsPath("/a/b/c"));
    EXPECT_EQ(tree.terminatorPrefixForPath("/a/b/c"), "/a/b");
    EXPECT_EQ(tree.terminatorPrefixForPath("a/b"), "/a/b");
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath("/a/bc"));
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath("/A/b"));
    EXPECT_EQ(tree.getAllPaths(), Paths{"/a/b"});

    // Once "/a" is added too, the prefix lookup answers with the highest added prefix on the path,
    // "/a", not the deeper "/a/b". subpathsForPath lists added paths below "/a" but not "/a"
    // itself, and getTopTerminatorPaths lists only added paths that have no added ancestor.
    tree.addPath("/a");
    EXPECT_EQ(tree.terminatorPrefixForPath("/a/b/c"), "/a");
    EXPECT_EQ(tree.subpathsForPath("/a"), Paths{"/a/b"});
    EXPECT_EQ(tree.subpathsForPath("/x"), Paths{});
    EXPECT_EQ(tree.getAllPaths(), (Paths{"/a", "/a/b"}));
    EXPECT_EQ(tree.getTopTerminatorPaths(), Paths{"/a"});
}

// Components are compared in a normalized Unicode form, so a name added in one spelling matches
// the canonically equivalent other spelling.
TEST(BundleFilePathPrefixTreeTest, CanonicallyEquivalentSpellingsAreOneComponent) {
    BundleFilePathPrefixTree tree;
    tree.addPath("/Users/t/Caf\xC3\xA9");                     // precomposed
    EXPECT_TRUE(tree.hasTerminatorPrefixForPath("/Users/t/Cafe\xCC\x81/x"));  // e + combining accent
}

// Removing a path also drops every added path below it, then prunes ancestors left with nothing
// added beneath them. An added ancestor such as "/a" survives the removal of its child, and
// removing the root or an unknown path from an empty tree changes nothing.
TEST(BundleFilePathPrefixTreeTest, RemovingAPathTakesEmptyAncestorsWithIt) {
    {
        BundleFilePathPrefixTree tree;
        tree.addPath("/a/b");
        tree.addPath("/a/c");
        tree.removePath("/a");
        EXPECT_EQ(tree.getAllPaths(), Paths{});
        EXPECT_FALSE(tree.containsPath("/a"));
    }
    {
        BundleFilePathPrefixTree tree;
        tree.addPath("/a");
        tree.addPath("/a/b");
        tree.removePath("/a/b");
        EXPECT_EQ(tree.getAllPaths(), Paths{"/a"});
    }
    {
        BundleFilePathPrefixTree tree;
        tree.addPath("/x/y/z");
        tree.removePath("/x/y/z");
        EXPECT_FALSE(tree.containsPath("/x"));
        tree.removePath("/");
        tree.removePath("/nothing");
        EXPECT_EQ(tree.getAllPaths(), Paths{});
    }
}

// The empty path stands for the root: once added, it is reported as "/" and is the terminator
// prefix of every path, "/" included.
TEST(BundleFilePathPrefixTreeTest, TheRootAddedCoversEveryPath) {
    BundleFilePathPrefixTree tree;
    tree.addPath("");
    EXPECT_EQ(tree.terminatorPrefixForPath("/any/where"), "/");
    EXPECT_TRUE(tree.hasTerminatorPrefixForPath("/"));
    EXPECT_EQ(tree.getAllPaths(), Paths{"/"});
}

}  // namespace
