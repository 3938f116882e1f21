#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A tree of path components answering prefix questions about a set of
// absolute paths: is a path, or a folder that contains it, in the set; which
// paths of the set lie below a folder; which are the outermost ones.
//
// Paths are cut at every "/" with empty pieces dropped, so "/a//b/" and "a/b"
// both mean /a/b; "" and "/" stand for the root. Components compare as
// Unicode text: case matters, canonically equivalent spellings are equal.
// Paths handed back are normalised: single slashes, no trailing slash.
//
// No lock: each owner keeps its tree to one thread at a time.
class BundleFilePathPrefixTree {
public:
    BundleFilePathPrefixTree();
    ~BundleFilePathPrefixTree();
    BundleFilePathPrefixTree(const BundleFilePathPrefixTree&) = delete;
    BundleFilePathPrefixTree& operator=(const BundleFilePathPrefixTree&) = delete;

    void addPath(std::string_view path);
    // Removes the path's node with everything below it, then every ancestor
    // left empty and not added itself. "/" and unknown paths change nothing.
    void removePath(std::string_view path);
    // A node exists for the path, added or not.
    bool containsPath(std::string_view path) const;
    // The added paths strictly below the path, each before those below it.
    std::vector<std::string> subpathsForPath(std::string_view path) const;
    // Whether there are any, without listing them.
    bool hasSubpathsForPath(std::string_view path) const;
    bool hasTerminatorPrefixForPath(std::string_view path) const;
    // The outermost added path that equals the path or contains it.
    std::optional<std::string> terminatorPrefixForPath(std::string_view path) const;
    std::vector<std::string> getAllPaths() const;
    // Only the outermost added paths.
    std::vector<std::string> getTopTerminatorPaths() const;

private:
    struct PathPrefixTreeNode {
        PathPrefixTreeNode(PathPrefixTreeNode* parent_, std::string name_) : parent(parent_), name(std::move(name_)) {}
        PathPrefixTreeNode* parent;
        std::string name;
        bool isTerminator = false;
        std::map<std::string, std::unique_ptr<PathPrefixTreeNode>> subnodes;
    };

    static std::vector<std::string> components(std::string_view path);
    const PathPrefixTreeNode* findNode(const std::vector<std::string>& parts) const;
    static std::string fullPath(const PathPrefixTreeNode* node);
    static void collect(const PathPrefixTreeNode* node, bool stopAtTerminator, bool includeSelf,
                        std::vector<std::string>& out);
    static bool hasTerminatorBelow(const PathPrefixTreeNode* node);

    std::unique_ptr<PathPrefixTreeNode> rootNode;
};
