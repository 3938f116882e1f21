#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "leftovers/DepFileItem.h"

class BundleTreeNode;
class RootTreeNode;

// Places found files on the domain tree by the reverse-DNS names written in
// their names: a whole name that spells a path of the tree (type 3), or the
// deepest domain of the tree that occurs inside the name (type 1).
//
// One per separation engine, made with the engine's root; runs on the
// engine's work queue and does not lock.
class SeparatorByDomain {
public:
    // initWithRootTreeNode:
    explicit SeparatorByDomain(std::shared_ptr<RootTreeNode> rootTree);

    // The engine tells both separators of every new node; nothing to do here.
    void registedBundleNode(const std::shared_ptr<BundleTreeNode>&) {}
    void prepareForStartFindAllDependenciesFiles() {}

    // For a file not yet placed: type 3 places it by its whole name, type 1
    // by a domain inside its name; other types are ignored. When the domains
    // a name holds lead to two or more installed applications, the file is
    // not given to one of them: each such domain gets it (the file itself or
    // a copy), as with a file the knowledge base gives to several domains.
    // Otherwise a name that begins with the identifier of an installed
    // application, followed by a separator or the end, stays on that
    // application's node (or the deepest domain below it that the name
    // holds), never on another domain it names further on.
    void separateItemUsingType(const std::shared_ptr<DepFileItem>& item, SEPARATOR_TYPE type);

    // The node the whole name spells from the top level down, each component
    // tried again without spaces and hyphens; nothing when one is missing.
    std::shared_ptr<BundleTreeNode> findTreeNodeUsingFullDomainSearchForItem(
        const std::shared_ptr<DepFileItem>& item) const;
    std::shared_ptr<BundleTreeNode> findTreeNodeUsingPartDomainSearchForItem(
        const std::shared_ptr<DepFileItem>& item) const;
    // Of the deepest nodes (level 2 or more) whose domains occur in the text,
    // the one with the longest full name; the first met wins a tie.
    std::shared_ptr<BundleTreeNode> findTreeNodeUsingPartDomainSearchForItemWithName(
        const std::optional<std::string>& name) const;

    // The deepest node of an installed application whose identifier begins
    // the name and is followed there by a character that is no letter, mark
    // or number, or by the end; nothing when there is none.
    std::shared_ptr<BundleTreeNode> installedApplicationBeginningName(std::string_view name) const;

    // The identifiers a text holds when several are joined by dots
    // ("com.acme.Lite.com.acme.Sync"): a new one begins at a first-level
    // domain (com, org, net, ...) after two or more components, followed by
    // a second level that the tree knows or that the first identifier has.
    // One element, the whole text, when nothing is joined.
    std::vector<std::string> joinedIdentifiers(std::string_view text) const;

private:
    static std::shared_ptr<BundleTreeNode> longestFullName(const std::vector<std::shared_ptr<BundleTreeNode>>& nodes);
    void separateUsingPartDomain(const std::shared_ptr<DepFileItem>& item);

    std::shared_ptr<RootTreeNode> m_pRootTree;
};
