/*
 * Builds the root of the domain tree with its two sub-roots, and maps domain identities to tree
 * levels and back. initWithParentWithListener creates the root first. It then adds a sub-root for
 * bundle identities under the empty name and one under kOtherIdentifiersLevelName for every other
 * identity, each taking the root as both parent and listener. subRootTreeNodeFor picks the
 * sub-root by the identity's dynamic type, and treeLevelsForDomainIdentifier gives the level names
 * below it. Each sub-root turns a node's full name back into an identity.
 */
#include "leftovers/RootTreeNode.h"

#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/DomainIdentifierBuilder.h"

namespace {
constexpr std::string_view kCustomPrefix = "custom.";
}  // namespace

DomainIdentifierPtr RootTreeWithBundleIdentifier::buildDomainIdentifierForTreeNode(const BundleTreeNode& node) const {
    return DomainBundleIdentifier::initWithBundleId(node.getFullName());
}

DomainIdentifierPtr RootTreeForOtherIdentifier::buildDomainIdentifierForTreeNode(const BundleTreeNode& node) const {
    std::string_view name = node.getFullName();
    // Only a leading "custom." is cut: "custom.abc" is looked up as "abc", while a name without
    // that prefix is passed whole.
    if (name.substr(0, kCustomPrefix.size()) == kCustomPrefix) name.remove_prefix(kCustomPrefix.size());
    return DomainIdentifierBuilder::shared().restoreDomainIdentifierByUniqueIdentifier(name);
}

std::shared_ptr<RootTreeNode> RootTreeNode::initWithParentWithListener(const std::shared_ptr<BundleTreeNode>& parent,
                                                                       const std::shared_ptr<BundleTreeListener>& listener) {
    auto root = std::make_shared<RootTreeNode>(Private{}, "", parent, listener);
    auto bundleIdentifiers = std::make_shared<RootTreeWithBundleIdentifier>(Private{}, "", root, root);
    root->setRootTreeWithBundleIdentifier(bundleIdentifiers);
    root->addSubNode(bundleIdentifiers);
    auto otherIdentifiers = std::make_shared<RootTreeForOtherIdentifier>(Private{}, kOtherIdentifiersLevelName, root, root);
    root->setRootTreeForOtherIdentifier(otherIdentifiers);
    root->addSubNode(otherIdentifiers);
    return root;
}

std::shared_ptr<BundleTreeNode> RootTreeNode::subRootTreeNodeFor(const DomainIdentifierPtr& identifier) const {
    if (std::dynamic_pointer_cast<const DomainBundleIdentifier>(identifier)) return m_rootTreeWithBundleIdentifier;
    return m_rootTreeForOtherIdentifier;
}

std::vector<std::string> RootTreeNode::treeLevelsForDomainIdentifier(const DomainIdentifierPtr& identifier) {
    std::vector<std::string> levels;
    // A null identity gives no levels at all.
    if (!identifier) return levels;
    if (auto bundle = std::dynamic_pointer_cast<const DomainBundleIdentifier>(identifier)) {
        const std::string& text = bundle->bundleIdentifier();
        size_t start = 0;
        while (true) {
            const size_t dot = text.find('.', start);
            // For "com.vendor.app" this gives "com", "vendor", "app"; an empty text gives one
            // empty level, and a trailing dot gives a last empty one.
            levels.push_back(text.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return levels;
    }
    levels.push_back(identifier->uniqueIdentifier());
    return levels;
}

// The root itself stands for no identity.
DomainIdentifierPtr RootTreeNode::buildDomainIdentifierForTreeNode(const BundleTreeNode&) const { return nullptr; }
