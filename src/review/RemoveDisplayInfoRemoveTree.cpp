/*
 * Keeps a trie of path components in which each node may hold a recorded size.
 */
#include "review/RemoveDisplayInfoRemoveTree.h"

#include <vector>

void RemoveDisplayInfoRemoveTree::addURLWithSize(std::string_view path, int64_t size) {
    Node* node = &root;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        auto component = path.substr(start, end - start);
        start = end + 1;
        // Empty and "." components are skipped, so "/a//b/./c" and "a/b/c" reach the same node; an
        // empty path or "/" records the root.
        if (component.empty() || component == ".") continue;
        auto found = node->children.find(component);
        if (found == node->children.end()) {
            auto child = std::make_unique<Node>();
            child->name = std::string(component);
            found = node->children.emplace(child->name, std::move(child)).first;
        }
        node = found->second.get();
    }
    node->size = size;
}

// Adding "/A" 100, "/A/b" 40 and "/C" 5 gives 105, because the search stops at "/A" and never
// reaches "/A/b".
int64_t RemoveDisplayInfoRemoveTree::calculateTotalSizeSuitableForDisplay() const {
    int64_t sum = 0;
    std::vector<const Node*> stack{&root};
    while (!stack.empty()) {
        const Node* node = stack.back();
        stack.pop_back();
        // A recorded folder's size already holds whatever lies below it.
        if (node->size) {
            sum += *node->size;
            continue;
        }
        for (const auto& [name, child] : node->children) stack.push_back(child.get());
    }
    return sum;
}
