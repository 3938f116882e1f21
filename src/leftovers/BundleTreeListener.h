#pragma once

#include <memory>

class BundleDepFileItem;
class BundleTreeNode;

// Events of the domain tree. Every node passes them on unchanged to its own
// listener, so each reaches the separation engine with the node where it
// happened.
class BundleTreeListener {
public:
    virtual ~BundleTreeListener() = default;
    virtual void onAddedSubBundleTree(const std::shared_ptr<BundleTreeNode>& node) = 0;
    virtual void onAddedBundleDepItemAddedToTree(const std::shared_ptr<BundleDepFileItem>& item,
                                                 const std::shared_ptr<BundleTreeNode>& tree) = 0;
};
