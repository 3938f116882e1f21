/*
 * Implements the ordered node set and the merging of node statistics. A set keeps weak references
 * in joining order, plus the raw addresses for duplicate checks; nodes() hands back only the ones
 * still alive. addStatistics folds a child's or sub-node's figures into this object, summing
 * counts and uniting the three optional sets. clearStatsTreesInfo drops those sets and leaves the
 * counts.
 */
#include "leftovers/BundleTreeNodeStatistics.h"

void BundleTreeNodeSet::insert(const std::shared_ptr<BundleTreeNode>& node) {
    // Null nodes and nodes already present (compared by address) are ignored, so a node's place in
    // the order is that of its first insertion.
    if (!node || !m_members.insert(node.get()).second) return;
    m_nodes.push_back(node);
}

void BundleTreeNodeSet::unite(const BundleTreeNodeSet& other) {
    for (const auto& node : other.nodes()) insert(node);
}

std::vector<std::shared_ptr<BundleTreeNode>> BundleTreeNodeSet::nodes() const {
    std::vector<std::shared_ptr<BundleTreeNode>> out;
    out.reserve(m_nodes.size());
    for (const auto& weak : m_nodes)
        if (auto node = weak.lock()) out.push_back(std::move(node));
    return out;
}

BundleTreeNodeStatistics::BundleTreeNodeStatistics()
    : m_visibleTrees(BundleTreeNodeSet{}), m_skipTrees(BundleTreeNodeSet{}), m_strongAppTrees(BundleTreeNodeSet{}) {}

void BundleTreeNodeStatistics::addStatistics(const BundleTreeNodeStatistics& other) {
    m_countOfVisibleApps += other.m_countOfVisibleApps;
    m_countOfSkipApps += other.m_countOfSkipApps;
    m_countOfSystemApps += other.m_countOfSystemApps;
    m_countOfSystemBundleTrees += other.m_countOfSystemBundleTrees;
    if (other.m_hasPluginItem) m_hasPluginItem = true;
    // A missing set on the other side leaves ours unchanged, even if ours is missing too; a
    // present one creates ours when needed. So after clearStatsTreesInfo, a set comes back only
    // when added statistics still carry it.
    auto unite = [](std::optional<BundleTreeNodeSet>& mine, const std::optional<BundleTreeNodeSet>& theirs) {
        if (!theirs) return;
        if (!mine) mine.emplace();
        mine->unite(*theirs);
    };
    unite(m_visibleTrees, other.m_visibleTrees);
    unite(m_skipTrees, other.m_skipTrees);
    unite(m_strongAppTrees, other.m_strongAppTrees);
}

void BundleTreeNodeStatistics::clearStatsTreesInfo() {
    m_visibleTrees.reset();
    m_skipTrees.reset();
    m_strongAppTrees.reset();
}
