#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "leftovers/BundleTreeNode.h"

// The sub-root of bundle identifiers: the empty level name, so the nodes
// below it carry the plain identifier path as full name (com.vendor.app).
class RootTreeWithBundleIdentifier final : public BundleTreeNode {
public:
    using BundleTreeNode::BundleTreeNode;
    int32_t getLevel() const override { return 0; }
    // The bundle identity of the asking node's full name; nothing for the empty name.
    DomainIdentifierPtr buildDomainIdentifierForTreeNode(const BundleTreeNode& node) const override;
};

// The sub-root of every other identifier, named "custom": the nodes below it
// have full names such as custom.c:xyz.
class RootTreeForOtherIdentifier final : public BundleTreeNode {
public:
    using BundleTreeNode::BundleTreeNode;
    int32_t getLevel() const override { return 0; }
    // The identity whose unique identifier is the asking node's full name
    // without its leading "custom.".
    DomainIdentifierPtr buildDomainIdentifierForTreeNode(const BundleTreeNode& node) const override;
};

// The root of the domain tree: no name, no parent, level 0, the separation
// engine as its listener; it holds the two sub-roots.
class RootTreeNode final : public BundleTreeNode {
public:
    static constexpr std::string_view kOtherIdentifiersLevelName = "custom";

    // initWithParent:withListener: — the root with its two sub-roots.
    static std::shared_ptr<RootTreeNode> initWithParentWithListener(const std::shared_ptr<BundleTreeNode>& parent,
                                                                    const std::shared_ptr<BundleTreeListener>& listener);

    const std::shared_ptr<BundleTreeNode>& rootTreeWithBundleIdentifier() const { return m_rootTreeWithBundleIdentifier; }
    void setRootTreeWithBundleIdentifier(std::shared_ptr<BundleTreeNode> node) {
        m_rootTreeWithBundleIdentifier = std::move(node);
    }
    const std::shared_ptr<BundleTreeNode>& rootTreeForOtherIdentifier() const { return m_rootTreeForOtherIdentifier; }
    void setRootTreeForOtherIdentifier(std::shared_ptr<BundleTreeNode> node) {
        m_rootTreeForOtherIdentifier = std::move(node);
    }

    // The sub-root of the identifier's kind.
    std::shared_ptr<BundleTreeNode> subRootTreeNodeFor(const DomainIdentifierPtr& identifier) const;
    // The identifier split at every "." for a bundle identity; otherwise one
    // level, its unique identifier.
    static std::vector<std::string> treeLevelsForDomainIdentifier(const DomainIdentifierPtr& identifier);

    DomainIdentifierPtr buildDomainIdentifierForTreeNode(const BundleTreeNode& node) const override;

    using BundleTreeNode::BundleTreeNode;

private:
    std::shared_ptr<BundleTreeNode> m_rootTreeWithBundleIdentifier;
    std::shared_ptr<BundleTreeNode> m_rootTreeForOtherIdentifier;
};
