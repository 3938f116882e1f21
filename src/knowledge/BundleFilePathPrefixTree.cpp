/*
 * Stores a set of paths as a tree of component nodes under a root named "/", whose child maps keep
 * siblings in string order. addPath walks down one node per component, creating nodes as needed,
 * and marks the last one as a terminator. Queries split the path the same way and walk down from
 * the root. Listing goes depth first and rebuilds each path from parent links, so parents come out
 * before their children.
 */
#include "knowledge/BundleFilePathPrefixTree.h"

#include "knowledge/CanonicalText.h"

BundleFilePathPrefixTree::BundleFilePathPrefixTree()
    : rootNode(std::make_unique<PathPrefixTreeNode>(nullptr, std::string(1, '/'))) {}

BundleFilePathPrefixTree::~BundleFilePathPrefixTree() = default;

std::vector<std::string> BundleFilePathPrefixTree::components(std::string_view path) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Looping while start <= size reads the piece after the last slash. For "/a//b/", the pieces
    // "", "a", "", "b", "" give ["a","b"].
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        // Composing each piece canonically makes equivalent spellings share one map key.
        if (slash > start) parts.push_back(canonicallyComposedText(path.substr(start, slash - start)));
        start = slash + 1;
    }
    return parts;
}

const BundleFilePathPrefixTree::PathPrefixTreeNode* BundleFilePathPrefixTree::findNode(
    const std::vector<std::string>& parts) const {
    // An empty part list returns the root itself.
    const PathPrefixTreeNode* node = rootNode.get();
    for (const auto& part : parts) {
        auto it = node->subnodes.find(part);
        if (it == node->subnodes.end()) return nullptr;
        node = it->second.get();
    }
    return node;
}

std::string BundleFilePathPrefixTree::fullPath(const PathPrefixTreeNode* node) {
    if (!node->parent) return "/";
    std::vector<const std::string*> names;
    // Collects names up to the root and then joins them root first; the root's own name is never
    // used.
    for (const PathPrefixTreeNode* n = node; n->parent; n = n->parent) names.push_back(&n->name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path += '/';
        path += **it;
    }
    return path;
}

void BundleFilePathPrefixTree::collect(const PathPrefixTreeNode* node, bool stopAtTerminator, bool includeSelf,
                                       std::vector<std::string>& out) {
    // includeSelf false lets subpathsForPath leave out its starting node. stopAtTerminator skips
    // everything below a found terminator, which leaves only the outermost paths.
    if (includeSelf && node->isTerminator) {
        out.push_back(fullPath(node));
        if (stopAtTerminator) return;
    }
    for (const auto& [name, child] : node->subnodes) collect(child.get(), stopAtTerminator, true, out);
}

void BundleFilePathPrefixTree::addPath(std::string_view path) {
    PathPrefixTreeNode* node = rootNode.get();
    // An empty path marks the root itself; adding a path twice changes nothing.
    for (auto& part : components(path)) {
        auto& slot = node->subnodes[part];
        if (!slot) slot = std::make_unique<PathPrefixTreeNode>(node, part);
        node = slot.get();
    }
    node->isTerminator = true;
}

void BundleFilePathPrefixTree::removePath(std::string_view path) {
    auto parts = components(path);
    // Empty parts are checked first, because the root has no parent to erase it from.
    if (parts.empty()) return;
    auto* node = const_cast<PathPrefixTreeNode*>(findNode(parts));
    if (!node) return;
    PathPrefixTreeNode* parent = node->parent;
    // Erasing the map entry frees the node and its whole subtree through unique_ptr, so node must
    // not be used after this line.
    parent->subnodes.erase(node->name);
    // Pruning stops at the root, or at an ancestor that still has children or was added itself.
    while (parent->parent && parent->subnodes.empty() && !parent->isTerminator) {
        PathPrefixTreeNode* above = parent->parent;
        above->subnodes.erase(parent->name);
        parent = above;
    }
}

bool BundleFilePathPrefixTree::containsPath(std::string_view path) const {
    // Also true for intermediate nodes that were never added.
    return findNode(components(path)) != nullptr;
}

std::vector<std::string> BundleFilePathPrefixTree::subpathsForPath(std::string_view path) const {
    std::vector<std::string> out;
    if (const PathPrefixTreeNode* node = findNode(components(path))) collect(node, false, false, out);
    return out;
}

bool BundleFilePathPrefixTree::hasSubpathsForPath(std::string_view path) const {
    const PathPrefixTreeNode* node = findNode(components(path));
    return node && hasTerminatorBelow(node);
}

bool BundleFilePathPrefixTree::hasTerminatorBelow(const PathPrefixTreeNode* node) {
    for (const auto& [name, child] : node->subnodes)
        if (child->isTerminator || hasTerminatorBelow(child.get())) return true;
    return false;
}

bool BundleFilePathPrefixTree::hasTerminatorPrefixForPath(std::string_view path) const {
    return terminatorPrefixForPath(path).has_value();
}

std::optional<std::string> BundleFilePathPrefixTree::terminatorPrefixForPath(std::string_view path) const {
    // A root that was added contains every path.
    if (rootNode->isTerminator) return std::string("/");
    const PathPrefixTreeNode* node = rootNode.get();
    for (const auto& part : components(path)) {
        auto it = node->subnodes.find(part);
        if (it == node->subnodes.end()) return std::nullopt;
        node = it->second.get();
        // The first terminator met going down is the outermost one. With /a and /a/b added,
        // "/a/b/c" gives "/a".
        if (node->isTerminator) return fullPath(node);
    }
    return std::nullopt;
}

std::vector<std::string> BundleFilePathPrefixTree::getAllPaths() const {
    std::vector<std::string> out;
    // Includes "/" when the root itself was added.
    collect(rootNode.get(), false, true, out);
    return out;
}

std::vector<std::string> BundleFilePathPrefixTree::getTopTerminatorPaths() const {
    std::vector<std::string> out;
    collect(rootNode.get(), true, true, out);
    return out;
}
