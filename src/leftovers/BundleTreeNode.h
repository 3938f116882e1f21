#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "knowledge/DomainIdentifier.h"
#include "leftovers/BundleTreeListener.h"
#include "leftovers/BundleTreeNodeStatistics.h"

class AppDependencyItem;
class BundleDepFileItem;
class DepFileItem;
class RootTreeNode;

// One level of the domain tree: a component of a reverse-DNS bundle
// identifier (com, com.vendor, com.vendor.app), or one whole identifier of
// another kind below the sub-root "custom". Found files hang on nodes; the
// applications, preference panes and kernel extensions of a node are its
// application records. A node owns its sub-nodes; its parent and listener
// are weak.
//
// The tree is built and read on the separation's work queue; nothing here
// locks.
class BundleTreeNode : public BundleTreeListener, public std::enable_shared_from_this<BundleTreeNode> {
public:
    using SubTrees = std::map<std::string, std::shared_ptr<BundleTreeNode>>;
    // Files by full path.
    using Dependencies = std::map<std::string, std::shared_ptr<DepFileItem>>;
    // Answers the node of a domain without creating it.
    using MainBundleTreeSearcher = std::function<std::shared_ptr<BundleTreeNode>(const DomainIdentifierPtr&)>;

    // initWithLevelName:withParent:withListener: — the level name is kept in
    // lower case. The node still has to be added to its parent (addSubNode).
    static std::shared_ptr<BundleTreeNode> initWithLevelNameWithParentWithListener(
        std::string_view levelName, const std::shared_ptr<BundleTreeNode>& parent,
        const std::shared_ptr<BundleTreeListener>& listener);

    // The node of a domain below the root: one level per component of a
    // bundle identifier, one level for any other identifier. Missing levels
    // are made when `createIfNotExist`; otherwise the first missing level
    // answers nothing.
    static std::shared_ptr<BundleTreeNode> GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(
        const DomainIdentifierPtr& domainIdentifier, const std::shared_ptr<RootTreeNode>& rootTree,
        bool createIfNotExist);

    ~BundleTreeNode() override = default;
    BundleTreeNode(const BundleTreeNode&) = delete;
    BundleTreeNode& operator=(const BundleTreeNode&) = delete;

    // --- Making and finding nodes
    std::shared_ptr<BundleTreeNode> getSubLevelWithLowecaseName(std::string_view name) const;
    std::shared_ptr<BundleTreeNode> getSubLevelWithName(std::string_view name) const;
    std::shared_ptr<BundleTreeNode> getSubLevelWithNameCreateIfNotExist(std::string_view name, bool createIfNotExist);
    std::shared_ptr<BundleTreeNode> createSubContainerWithName(std::string_view name);
    // Refused unless this node is the node's parent and listener. Decides the
    // node's system flag and tells the listener.
    bool addSubNode(const std::shared_ptr<BundleTreeNode>& node);
    // The node lies anywhere below this one (this node itself does not count).
    bool isHasChildTreeNode(const std::shared_ptr<BundleTreeNode>& node) const;
    const SubTrees& getSubTrees() const { return m_arrSubTrees; }
    std::shared_ptr<BundleTreeNode> getParent() const { return m_pParent.lock(); }
    virtual int32_t getLevel() const { return m_nLevel; }
    const std::string& getLevelName() const { return m_sLevelName; }
    const std::string& getFullName() const { return m_sFullName; }
    const std::string& getFullNameOnlyAlphaNumeric() const { return m_sFullNameAlphaNumeric; }

    // --- Identity
    DomainIdentifierPtr buildDomainIdentifier() const;
    // An ordinary node asks its parent; the sub-roots answer.
    virtual DomainIdentifierPtr buildDomainIdentifierForTreeNode(const BundleTreeNode& node) const;

    // --- Files on the node (called by DepFileItem as it moves)
    void addDepFileItem(const std::shared_ptr<DepFileItem>& item);
    void removeDepFileItem(const std::shared_ptr<DepFileItem>& item);
    const std::vector<std::shared_ptr<BundleDepFileItem>>& getAppInfos() const { return m_arrAppInfos; }
    size_t countOfApps() const { return m_arrAppInfos.size(); }
    const std::vector<std::shared_ptr<BundleDepFileItem>>& getPluginsDependencies() const {
        return m_pluginsDependenciesSet;
    }
    const Dependencies& getDependencies() const { return m_arrDependencies; }
    // Every file not in the skip list (a bundle only while visible to the
    // user); with `deep`, those of every node below as well.
    void addDependenciesToSetDeep(std::vector<std::shared_ptr<DepFileItem>>& set, bool deep) const;
    // Detaches every file of the node.
    void prepareForReseparate();

    // --- Flags and marks
    bool isSystemBundleID() const { return m_bIsSystemBundleID; }
    void setIsSystemBundleID(bool isSystem) { m_bIsSystemBundleID = isSystem; }
    bool isStrongAppReference() const { return m_isStrongAppReference; }
    void markAsTreeWithStrongAppReference() { m_isStrongAppReference = true; }
    bool isCommonDomain() const { return m_isCommonDomain; }
    void markAsCommonDomain() { m_isCommonDomain = true; }
    void addReportMarkDeep(std::optional<std::string> mark, bool deep);
    const std::vector<std::string>& reportMarks() const { return m_reportMarks; }
    void addParentDomainIdentifierWithReportMark(const DomainIdentifierPtr& identifier,
                                                 std::optional<std::string> mark);
    const std::map<std::string, DomainIdentifierPtr>& containsInDomains() const { return m_containsInDomains; }
    void setContainsInDomains(std::map<std::string, DomainIdentifierPtr> domains) {
        m_containsInDomains = std::move(domains);
    }
    // The node this node's files were moved to; kept weakly, as every node
    // lives as long as the tree.
    std::shared_ptr<BundleTreeNode> destinationTree() const { return m_destinationTree.lock(); }

    // --- Main application of a contained application
    void addDepFileItemsToMainBundleTreeWithSearcherDeep(const MainBundleTreeSearcher& searcher, bool deep);
    void addDepFileItemsToMainBundleTreeWithSearcherDeepWithDomainsStack(const MainBundleTreeSearcher& searcher,
                                                                         bool deep,
                                                                         std::set<std::string>& domainsStack);
    std::shared_ptr<BundleTreeNode> findMainBundleTreeUsingSearcher(const MainBundleTreeSearcher& searcher);
    DomainIdentifierPtr getMainBundleIdThatContainsThis() const;
    // Moves the node's files (with deep, those of the nodes below as well) to
    // the target. A node below that holds application records of its own is
    // another application's domain: it keeps its files and its sub-nodes.
    void transferDepFilesToBundleTreeDeep(const std::shared_ptr<BundleTreeNode>& target, bool deep);
    // The item's removeFromModel on the main thread, waiting for it.
    static void syncRemoveFromModelAppDepItem(const std::shared_ptr<AppDependencyItem>& item);

    // --- Statistics
    void updateTreeStatistics();
    void recalculateDeepCountStatistics();
    void clearStatsTreesInfo();
    const std::shared_ptr<BundleTreeNodeStatistics>& currentNodeStats() const { return m_currentNodeStats; }
    const std::shared_ptr<BundleTreeNodeStatistics>& currentNodeStatsPlusSubNodes() const {
        return m_currentNodePlusSubNodesStats;
    }
    bool hasVisibleApps() const;
    bool hasVisibleAppsInSubNodes() const;

    // --- Searches
    // The deepest nodes (level 2 or deeper) at which a chain of names that
    // occur in the text ends; empty for none.
    std::vector<std::shared_ptr<BundleTreeNode>> findSubBundleTreesThatInString(
        const std::optional<std::string>& text) const;

    // The application group every application below the node belongs to, or
    // nothing. `groupOf` answers the group of an application record with its
    // domain (the application grouping's groupTreeInfoForBundleItem:); groups
    // are compared by identity.
    template <class Group>
    std::shared_ptr<Group> getRepresentedGroupInTree(
        const std::function<std::shared_ptr<Group>(const std::shared_ptr<BundleDepFileItem>&,
                                                   const DomainIdentifierPtr&)>& groupOf) const;

    // --- Events
    void notifyListenerThatAddedSubContainer(const std::shared_ptr<BundleTreeNode>& node);
    void notifyListenerThatAddedBundleDepItem(const std::shared_ptr<BundleDepFileItem>& item);
    void onAddedSubBundleTree(const std::shared_ptr<BundleTreeNode>& node) override;
    void onAddedBundleDepItemAddedToTree(const std::shared_ptr<BundleDepFileItem>& item,
                                         const std::shared_ptr<BundleTreeNode>& tree) override;

    // --- Report: the node's block of the separation report.
    void printInfoOfTreeIntoString(std::string& text) const;

protected:
    struct Private {};

public:
    BundleTreeNode(Private, std::string_view levelName, const std::shared_ptr<BundleTreeNode>& parent,
                   const std::shared_ptr<BundleTreeListener>& listener);

protected:
    // Whether an application record counts when asking for the group a node
    // represents: records in the Trash do not, unless files are removed
    // permanently.
    static bool isCountedForRepresentedGroup(const BundleDepFileItem& app);

private:
    std::string buildFullName(bool onlyAlphaNumeric) const;
    void addDependenciesToSetDeepWithMembers(std::vector<std::shared_ptr<DepFileItem>>& set,
                                             std::unordered_set<const DepFileItem*>& members, bool deep) const;
    std::shared_ptr<BundleTreeListener> listener() const { return m_pListener.lock(); }

    std::weak_ptr<BundleTreeListener> m_pListener;
    std::weak_ptr<BundleTreeNode> m_pParent;
    std::string m_sLevelName;
    std::string m_sFullName;
    std::string m_sFullNameAlphaNumeric;
    int32_t m_nLevel = 0;
    SubTrees m_arrSubTrees;
    std::vector<std::shared_ptr<BundleDepFileItem>> m_arrAppInfos;
    std::vector<std::shared_ptr<BundleDepFileItem>> m_pluginsDependenciesSet;
    Dependencies m_arrDependencies;
    bool m_bIsSystemBundleID = false;
    bool m_isStrongAppReference = false;
    bool m_isCommonDomain = false;
    std::vector<std::string> m_reportMarks;
    std::map<std::string, DomainIdentifierPtr> m_containsInDomains;
    bool m_searchMainBundleIdRecursionFix = false;
    std::weak_ptr<BundleTreeNode> m_destinationTree;
    std::shared_ptr<BundleTreeNodeStatistics> m_currentNodeStats;
    std::shared_ptr<BundleTreeNodeStatistics> m_currentNodePlusSubNodesStats;
};

template <class Group>
std::shared_ptr<Group> BundleTreeNode::getRepresentedGroupInTree(
    const std::function<std::shared_ptr<Group>(const std::shared_ptr<BundleDepFileItem>&,
                                               const DomainIdentifierPtr&)>& groupOf) const {
    std::shared_ptr<Group> result;
    for (const auto& [name, child] : m_arrSubTrees) {
        const DomainIdentifierPtr identifier = child->buildDomainIdentifier();
        for (const auto& app : child->getAppInfos()) {
            if (!isCountedForRepresentedGroup(*app)) continue;
            std::shared_ptr<Group> group = groupOf ? groupOf(app, identifier) : nullptr;
            if (!group || (result && group != result)) return nullptr;
            result = std::move(group);
        }
        if (child->hasVisibleAppsInSubNodes()) {
            std::shared_ptr<Group> group = child->template getRepresentedGroupInTree<Group>(groupOf);
            if (!group || (result && group != result)) return nullptr;
            result = std::move(group);
        }
    }
    return result;
}
