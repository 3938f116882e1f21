/*
 * Exercises BundleFilePathPrefixTree's normalisation and queries: extra and trailing slashes
 * collapse, a relative path is read from the root, an empty path is the root, and components match
 * whole, with case kept and canonically equivalent Unicode spellings equal. containsPath asks
 * whether a node exists, while the terminator queries ask for a path that was added.
 */
#include <gtest/gtest.h>

#include "knowledge/BundleFilePathPrefixTree.h"

namespace {

using Paths = std::vector<std::string>;

TEST(BundleFilePathPrefixTree, AnswersPrefixQuestions) {
    BundleFilePathPrefixTree tree;
    tree.addPath("/a//b/");
    // /a is a node on the way to /a/b, not an added path.
    EXPECT_TRUE(tree.containsPath("/a"));
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath("/a"));
    EXPECT_FALSE(tree.containsPath("/a/b/c"));
    EXPECT_EQ(tree.terminatorPrefixForPath("/a/b/c"), "/a/b");
    EXPECT_EQ(tree.terminatorPrefixForPath("a/b"), "/a/b");
    // /a/bc shares characters with /a/b but not a whole component.
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath("/a/bc"));
    EXPECT_EQ(tree.getAllPaths(), Paths{"/a/b"});

    tree.addPath("/a");
    EXPECT_EQ(tree.terminatorPrefixForPath("/a/b/c"), "/a");  // the outermost
    EXPECT_EQ(tree.subpathsForPath("/a"), Paths{"/a/b"});
    EXPECT_EQ(tree.subpathsForPath("/x"), Paths{});
    EXPECT_EQ(tree.getAllPaths(), (Paths{"/a", "/a/b"}));
    EXPECT_EQ(tree.getTopTerminatorPaths(), Paths{"/a"});
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath("/A/b"));
    EXPECT_FALSE(tree.hasTerminatorPrefixForPath("/ab"));

    // /a stays, since it was added on its own.
    tree.removePath("/a/b");
    EXPECT_EQ(tree.getAllPaths(), Paths{"/a"});
}

TEST(BundleFilePathPrefixTree, WhetherAPathHasSubpathsAgreesWithTheirList) {
    BundleFilePathPrefixTree tree;
    tree.addPath("/a/b/c");
    tree.addPath("/a/d");
    tree.addPath("/e");
    // After the removal /a still holds /a/b/c, so it has subpaths through that branch alone.
    tree.removePath("/a/d");
    for (const char* path : {"/", "", "/a", "a/b", "/a/b/c", "/a/d", "/e", "/x", "/a/bc"})
        EXPECT_EQ(tree.hasSubpathsForPath(path), !tree.subpathsForPath(path).empty()) << path;
    EXPECT_TRUE(tree.hasSubpathsForPath("/a"));
    EXPECT_FALSE(tree.hasSubpathsForPath("/a/b/c"));
}

TEST(BundleFilePathPrefixTree, RemovingAPathTakesEmptyAncestorsWithIt) {
    BundleFilePathPrefixTree tree;
    tree.addPath("/x/y/z");
    tree.removePath("/x/y/z");
    EXPECT_FALSE(tree.containsPath("/x"));

    tree.addPath("/a/b");
    tree.addPath("/a/c");
    // Removing /a takes both added paths below it.
    tree.removePath("/a");
    EXPECT_TRUE(tree.getAllPaths().empty());
    tree.removePath("/nothing");
    // Removing an unknown path or the root changes nothing; the root node stays.
    tree.removePath("/");
    EXPECT_TRUE(tree.containsPath("/"));
}

TEST(BundleFilePathPrefixTree, TheRootCoversEveryPath) {
    BundleFilePathPrefixTree tree;
    tree.addPath("");
    EXPECT_EQ(tree.terminatorPrefixForPath("/any/where"), "/");
    EXPECT_TRUE(tree.hasTerminatorPrefixForPath("/"));
    EXPECT_EQ(tree.getAllPaths(), Paths{"/"});
}

TEST(BundleFilePathPrefixTree, CanonicallyEquivalentSpellingsAreOneComponent) {
    BundleFilePathPrefixTree tree;
    tree.addPath("/Users/u/Caf\xC3\xA9");                           // precomposed é
    EXPECT_TRUE(tree.hasTerminatorPrefixForPath("/Users/u/Cafe\xCC\x81/x"));  // e + combining acute
}

}  // namespace
