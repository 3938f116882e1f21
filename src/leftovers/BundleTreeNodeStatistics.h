#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class BundleTreeNode;

// A set of domain nodes that keeps the order in which nodes joined. It refers
// to its nodes weakly: the tree owns them, and statistics live inside it.
class BundleTreeNodeSet {
public:
    void insert(const std::shared_ptr<BundleTreeNode>& node);
    void unite(const BundleTreeNodeSet& other);
    bool contains(const std::shared_ptr<BundleTreeNode>& node) const { return m_members.count(node.get()) != 0; }
    size_t size() const { return m_nodes.size(); }
    bool empty() const { return m_nodes.empty(); }
    // The nodes still alive, in the order they joined.
    std::vector<std::shared_ptr<BundleTreeNode>> nodes() const;

private:
    std::vector<std::weak_ptr<BundleTreeNode>> m_nodes;
    std::unordered_set<const BundleTreeNode*> m_members;
};

// The counts of the application records of one node, or of a node and
// everything below it.
class BundleTreeNodeStatistics {
public:
    BundleTreeNodeStatistics();

    int64_t countOfVisibleApps() const { return m_countOfVisibleApps; }
    void setCountOfVisibleApps(int64_t count) { m_countOfVisibleApps = count; }
    int64_t countOfSkipApps() const { return m_countOfSkipApps; }
    void setCountOfSkipApps(int64_t count) { m_countOfSkipApps = count; }
    int64_t countOfSystemApps() const { return m_countOfSystemApps; }
    void setCountOfSystemApps(int64_t count) { m_countOfSystemApps = count; }
    int64_t countOfSystemBundleTrees() const { return m_countOfSystemBundleTrees; }
    void setCountOfSystemBundleTrees(int64_t count) { m_countOfSystemBundleTrees = count; }
    bool hasPluginItem() const { return m_hasPluginItem; }
    void setHasPluginItem(bool has) { m_hasPluginItem = has; }
    // The sum of the three application counts.
    int64_t countOfAllTypeApps() const { return m_countOfVisibleApps + m_countOfSkipApps + m_countOfSystemApps; }

    // Nodes with a visible application record; nodes with skipped records and
    // no visible one; nodes with a strong application reference. Nothing
    // after clearStatsTreesInfo.
    const std::optional<BundleTreeNodeSet>& visibleTrees() const { return m_visibleTrees; }
    std::optional<BundleTreeNodeSet>& visibleTrees() { return m_visibleTrees; }
    void setVisibleTrees(std::optional<BundleTreeNodeSet> trees) { m_visibleTrees = std::move(trees); }
    const std::optional<BundleTreeNodeSet>& skipTrees() const { return m_skipTrees; }
    std::optional<BundleTreeNodeSet>& skipTrees() { return m_skipTrees; }
    void setSkipTrees(std::optional<BundleTreeNodeSet> trees) { m_skipTrees = std::move(trees); }
    const std::optional<BundleTreeNodeSet>& strongAppTrees() const { return m_strongAppTrees; }
    std::optional<BundleTreeNodeSet>& strongAppTrees() { return m_strongAppTrees; }
    void setStrongAppTrees(std::optional<BundleTreeNodeSet> trees) { m_strongAppTrees = std::move(trees); }

    // Adds the four counts, takes the plug-in flag when the other has it, and
    // unites the node sets.
    void addStatistics(const BundleTreeNodeStatistics& other);
    // Drops the three node sets; the counts stay.
    void clearStatsTreesInfo();

private:
    int64_t m_countOfVisibleApps = 0;
    int64_t m_countOfSkipApps = 0;
    int64_t m_countOfSystemApps = 0;
    int64_t m_countOfSystemBundleTrees = 0;
    bool m_hasPluginItem = false;
    std::optional<BundleTreeNodeSet> m_visibleTrees;
    std::optional<BundleTreeNodeSet> m_skipTrees;
    std::optional<BundleTreeNodeSet> m_strongAppTrees;
};
