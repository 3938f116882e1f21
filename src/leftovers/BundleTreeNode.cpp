/*
 * Implements one node of the domain tree. Each level of a dotted domain name is a child keyed by
 * its composed lowercase name, and each node carries its full dotted name in plain and
 * alphanumeric-only form. Files placed on a node are kept by path, and application records and
 * plugins are also listed apart. Adding a child or an application record raises an event that each
 * node passes to its listener, which for a child is its parent. After placement, files of
 * contained applications move to the node of the application holding them, and statistics are
 * recomputed bottom-up.
 */
#include "leftovers/BundleTreeNode.h"

#include <algorithm>
#include <unordered_set>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "foundation/PathsGenerator.h"
#include "knowledge/CanonicalText.h"
#include "knowledge/KnowledgeBase.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleDomainIdentifierFinder.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/NamePreparedForSeparators.h"
#include "leftovers/RootTreeNode.h"
#include "platform/Dispatch.h"
#include "settings/BundleExcludeList.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// Matches by raw pointer, so a caller holding a plain pointer or a differently typed shared_ptr
// can test membership.
template <class T>
bool containsPointer(const std::vector<std::shared_ptr<T>>& items, const T* item) {
    return std::any_of(items.begin(), items.end(), [&](const auto& p) { return p.get() == item; });
}

// Removes every element pointing at the item and keeps the order of the rest.
template <class T>
void erasePointer(std::vector<std::shared_ptr<T>>& items, const T* item) {
    items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == item; }),
                items.end());
}


}  // namespace

// ---------------------------------------------------------------------------
// Making and finding nodes

BundleTreeNode::BundleTreeNode(Private, std::string_view levelName, const std::shared_ptr<BundleTreeNode>& parent,
                               const std::shared_ptr<BundleTreeListener>& listener)
    : m_pListener(listener),
      m_pParent(parent),
      m_sLevelName(NamePreparedForSeparators::composedLowercase(levelName)),
      m_nLevel(parent ? parent->getLevel() + 1 : 0) {
    // Both names are built once, from names the parent already holds, so they do not follow later
    // changes above. Children are only made from an existing parent, so its names are ready.
    m_sFullName = buildFullName(false);
    m_sFullNameAlphaNumeric = buildFullName(true);
}

// The Private tag keeps construction behind this factory, so every node is owned by a shared_ptr,
// as shared_from_this needs.
std::shared_ptr<BundleTreeNode> BundleTreeNode::initWithLevelNameWithParentWithListener(
    std::string_view levelName, const std::shared_ptr<BundleTreeNode>& parent,
    const std::shared_ptr<BundleTreeListener>& listener) {
    return std::make_shared<BundleTreeNode>(Private{}, levelName, parent, listener);
}

std::string BundleTreeNode::buildFullName(bool onlyAlphaNumeric) const {
    auto parent = getParent();
    const std::string parentName =
        parent ? (onlyAlphaNumeric ? parent->getFullNameOnlyAlphaNumeric() : parent->getFullName()) : std::string();
    // A node without a parent, or whose parent has an empty full name, gets just its level name.
    // Example: parent full name com.example with level name app gives com.example.app. The
    // alphanumeric form joins the parent's alphanumeric name instead.
    if (parentName.empty()) return m_sLevelName;
    return parentName + "." + (onlyAlphaNumeric ? NamePreparedForSeparators::alphanumericOnly(m_sLevelName)
                                                : m_sLevelName);
}

// Starts at the sub-root the root tree picks for the identifier and descends through each level
// the root tree derives for it. Missing levels are created on request; otherwise any missing level
// gives null.
std::shared_ptr<BundleTreeNode> BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(
    const DomainIdentifierPtr& domainIdentifier, const std::shared_ptr<RootTreeNode>& rootTree,
    bool createIfNotExist) {
    if (!domainIdentifier || !rootTree) return nullptr;
    const std::vector<std::string> levels = RootTreeNode::treeLevelsForDomainIdentifier(domainIdentifier);
    if (levels.empty()) return nullptr;
    std::shared_ptr<BundleTreeNode> node = rootTree->subRootTreeNodeFor(domainIdentifier);
    for (const auto& level : levels) {
        if (!node) return nullptr;
        node = node->getSubLevelWithNameCreateIfNotExist(level, createIfNotExist);
    }
    return node;
}

// Only composes the name and does not lowercase it, so the caller must pass an already lowercase
// name to hit a key.
std::shared_ptr<BundleTreeNode> BundleTreeNode::getSubLevelWithLowecaseName(std::string_view name) const {
    auto it = m_arrSubTrees.find(canonicallyComposedText(name));
    return it == m_arrSubTrees.end() ? nullptr : it->second;
}

std::shared_ptr<BundleTreeNode> BundleTreeNode::getSubLevelWithName(std::string_view name) const {
    auto it = m_arrSubTrees.find(NamePreparedForSeparators::composedLowercase(name));
    return it == m_arrSubTrees.end() ? nullptr : it->second;
}

std::shared_ptr<BundleTreeNode> BundleTreeNode::getSubLevelWithNameCreateIfNotExist(std::string_view name,
                                                                                     bool createIfNotExist) {
    if (auto node = getSubLevelWithName(name)) return node;
    if (!createIfNotExist) return nullptr;
    return createSubContainerWithName(name);
}

std::shared_ptr<BundleTreeNode> BundleTreeNode::createSubContainerWithName(std::string_view name) {
    auto self = shared_from_this();
    // The new child gets this node as both its parent and its listener, which addSubNode requires.
    // Null is returned when addSubNode refuses it.
    auto node = initWithLevelNameWithParentWithListener(name, self, self);
    return addSubNode(node) ? node : nullptr;
}

bool BundleTreeNode::addSubNode(const std::shared_ptr<BundleTreeNode>& node) {
    // Accepts only a child made for this node. A child already stored under the same level name is
    // replaced.
    if (!node || node->getParent().get() != this || node->listener().get() != this) return false;
    m_arrSubTrees[node->getLevelName()] = node;

    // System status: the exclude list decides first. If it says no, and unsafe uninstall mode is
    // off, the knowledge base decides from the child's identifier and this node's own flag. The
    // flag is set before the listener hears of the child.
    const DomainIdentifierPtr identifier = node->buildDomainIdentifier();
    bool system = BundleExcludeList::GetInstance().isSystemDomainIdentifier(identifier);
    if (!system) {
        if (!UserDefaultsSettings::GetInstance().unsafeUninstallMode())
            system = KnowledgeBase::sharedInstance().isSystemDomainIdentifierIfParentSystemBundle(identifier,
                                                                                                  m_bIsSystemBundleID);
    }
    node->setIsSystemBundleID(system);
    notifyListenerThatAddedSubContainer(node);
    return true;
}

// True for any descendant, not only direct children, found by walking the node's parent chain
// upward.
bool BundleTreeNode::isHasChildTreeNode(const std::shared_ptr<BundleTreeNode>& node) const {
    if (!node) return false;
    for (auto parent = node->getParent(); parent; parent = parent->getParent())
        if (parent.get() == this) return true;
    return false;
}

// ---------------------------------------------------------------------------
// Identity

DomainIdentifierPtr BundleTreeNode::buildDomainIdentifier() const { return buildDomainIdentifierForTreeNode(*this); }

// As shown, the call forwards up the parent chain carrying the node it was asked about, and a node
// without a parent returns null.
DomainIdentifierPtr BundleTreeNode::buildDomainIdentifierForTreeNode(const BundleTreeNode& node) const {
    auto parent = getParent();
    return parent ? parent->buildDomainIdentifierForTreeNode(node) : nullptr;
}

// ---------------------------------------------------------------------------
// Files on the node

void BundleTreeNode::addDepFileItem(const std::shared_ptr<DepFileItem>& item) {
    // Accepted only when the item already names this node as its current tree, and only once per
    // path. A second item with the same path is ignored.
    if (!item || item->getCurrentBundleTree().get() != this) return;
    const std::string path = item->getPath();
    if (path.empty() || m_arrDependencies.count(path)) return;

    std::shared_ptr<BundleDepFileItem> bundle;
    if (item->isBundleDepItem()) bundle = std::static_pointer_cast<BundleDepFileItem>(item);
    // An application-info bundle marks the node as a strong application reference, even when the
    // bundle sits inside another application.
    if (bundle && BundleDepFileItem::IsAppInfoDepGroup(bundle->getGroupType())) {
        markAsTreeWithStrongAppReference();
        // A bundle inside another application is not stored here. The containing application's
        // identity is recorded as a domain holding this node. If that application has no
        // identifier, the file falls through and is stored as a plain file.
        if (bundle->isInOtherApp()) {
            const auto parentPath = bundle->parentAppPath();
            if (auto identifier = BundleDomainIdentifierFinder::shared().findIdentifierForBundleAt(*parentPath)) {
                addParentDomainIdentifierWithReportMark(
                    identifier, "contains in app id=" + identifier->uniqueIdentifier() + " path=" + path);
                return;
            }
        } else {
            // The record is kept once, the listener is told, and then this node's own statistics
            // are rebuilt, since they count these records.
            if (!containsPointer(m_arrAppInfos, bundle.get())) m_arrAppInfos.push_back(bundle);
            notifyListenerThatAddedBundleDepItem(bundle);
            updateTreeStatistics();
        }
    }
    if (bundle && bundle->getGroupType() == APP_DEP_GROUP_PLUGINS && !containsPointer(m_pluginsDependenciesSet, bundle.get()))
        m_pluginsDependenciesSet.push_back(bundle);
    m_arrDependencies[path] = item;
}

void BundleTreeNode::removeDepFileItem(const std::shared_ptr<DepFileItem>& item) {
    if (!item) return;
    auto it = m_arrDependencies.find(item->getPath());
    if (it == m_arrDependencies.end()) return;
    // The stored item is used, not the argument, because only the path has to match.
    const std::shared_ptr<DepFileItem> stored = it->second;
    if (stored->isBundleDepItem()) {
        auto* bundle = static_cast<BundleDepFileItem*>(stored.get());
        erasePointer(m_arrAppInfos, bundle);
        if (bundle->getGroupType() == APP_DEP_GROUP_PLUGINS) erasePointer(m_pluginsDependenciesSet, bundle);
    }
    m_arrDependencies.erase(it);
}

// Seeds the membership set from what the vector already holds, so nothing already present is
// appended twice.
void BundleTreeNode::addDependenciesToSetDeep(std::vector<std::shared_ptr<DepFileItem>>& set, bool deep) const {
    std::unordered_set<const DepFileItem*> members;
    members.reserve(set.size());
    for (const auto& item : set) members.insert(item.get());
    addDependenciesToSetDeepWithMembers(set, members, deep);
}

void BundleTreeNode::addDependenciesToSetDeepWithMembers(std::vector<std::shared_ptr<DepFileItem>>& set,
                                                         std::unordered_set<const DepFileItem*>& members,
                                                         bool deep) const {
    for (const auto& [path, item] : m_arrDependencies) {
        // Skipped files and bundles hidden from the user are left out. The others are appended in
        // each node's path order, a node's files before those of its children.
        if (item->isInSkipList()) continue;
        if (item->isBundleDepItem() && !static_cast<const BundleDepFileItem&>(*item).isVisibleByUser()) continue;
        if (members.insert(item.get()).second) set.push_back(item);
    }
    if (!deep) return;
    for (const auto& [name, child] : m_arrSubTrees) child->addDependenciesToSetDeepWithMembers(set, members, true);
}

void BundleTreeNode::prepareForReseparate() {
    // Each file leaves the node through removeDepFileItem: walk a copy.
    const Dependencies files = m_arrDependencies;
    for (const auto& [path, item] : files) item->prepareForReseparate();
}

// ---------------------------------------------------------------------------
// Flags and marks

void BundleTreeNode::addReportMarkDeep(std::optional<std::string> mark, bool deep) {
    // Nothing happens without a mark. A deep mark is copied to every descendant as well.
    if (!mark) return;
    m_reportMarks.push_back(*mark);
    if (!deep) return;
    for (const auto& [name, child] : m_arrSubTrees) child->addReportMarkDeep(mark, true);
}

void BundleTreeNode::addParentDomainIdentifierWithReportMark(const DomainIdentifierPtr& identifier,
                                                             std::optional<std::string> mark) {
    if (!identifier) return;
    // The mark stays on this node only. Containing domains are keyed by unique id, so the same
    // application recorded twice still counts once, which matters to the size checks below.
    addReportMarkDeep(std::move(mark), false);
    m_containsInDomains[identifier->uniqueIdentifier()] = identifier;
}

// ---------------------------------------------------------------------------
// Main application of a contained application

void BundleTreeNode::addDepFileItemsToMainBundleTreeWithSearcherDeep(const MainBundleTreeSearcher& searcher,
                                                                     bool deep) {
    // The stack holds the full names on the path being walked, so a child whose name is already on
    // it is not entered.
    std::set<std::string> stack;
    addDepFileItemsToMainBundleTreeWithSearcherDeepWithDomainsStack(searcher, deep, stack);
}

void BundleTreeNode::addDepFileItemsToMainBundleTreeWithSearcherDeepWithDomainsStack(
    const MainBundleTreeSearcher& searcher, bool deep, std::set<std::string>& domainsStack) {
    // A node that holds application records of its own is an application
    // installed by itself as well: its domain is not given to the one that
    // carries a copy.
    if (m_containsInDomains.size() == 1 && m_arrAppInfos.empty()) {
        // The file moves happen only when the node is held by exactly one application and a main
        // node is found. Descendants without application records move with it, and the walk does
        // not descend further. If no main node is found, the children are walked normally.
        if (auto main = findMainBundleTreeUsingSearcher(searcher)) {
            transferDepFilesToBundleTreeDeep(main, true);
            domainsStack.erase(m_sFullName);
            return;
        }
    } else if (m_containsInDomains.size() >= 2) {
        // A node held by two or more applications has no single main node, so it is made system
        // with a mark explaining why.
        setIsSystemBundleID(true);
        addReportMarkDeep(std::string("made system because contains in 2+ apps"), false);
    }
    if (deep) {
        // Over a copy: nodes are never removed, but a searcher may create none either way.
        const SubTrees children = m_arrSubTrees;
        for (const auto& [name, child] : children) {
            const std::string& fullName = child->getFullName();
            if (domainsStack.count(fullName)) continue;
            if (!fullName.empty()) domainsStack.insert(fullName);
            child->addDepFileItemsToMainBundleTreeWithSearcherDeepWithDomainsStack(searcher, deep, domainsStack);
        }
    }
    // Each node takes its own name off the stack when done, so the stack only reflects the current
    // path.
    domainsStack.erase(m_sFullName);
}

// Follows the chain of containers. A node held by none, or by two or more, is its own main node.
// Otherwise the searcher maps the container to a node and the search repeats from there: A held by
// B, with B held by none, gives B. The flag makes a cycle (A held by B, B held by A) return null,
// because the search reaches A again while A is still being searched.
std::shared_ptr<BundleTreeNode> BundleTreeNode::findMainBundleTreeUsingSearcher(const MainBundleTreeSearcher& searcher) {
    const DomainIdentifierPtr identifier = getMainBundleIdThatContainsThis();
    if (!identifier) return shared_from_this();
    if (m_searchMainBundleIdRecursionFix) return nullptr;
    m_searchMainBundleIdRecursionFix = true;
    std::shared_ptr<BundleTreeNode> main;
    if (auto node = searcher ? searcher(identifier) : nullptr) main = node->findMainBundleTreeUsingSearcher(searcher);
    m_searchMainBundleIdRecursionFix = false;
    return main;
}

// Only a single, unambiguous container counts.
DomainIdentifierPtr BundleTreeNode::getMainBundleIdThatContainsThis() const {
    if (m_containsInDomains.size() != 1) return nullptr;
    return m_containsInDomains.begin()->second;
}

void BundleTreeNode::transferDepFilesToBundleTreeDeep(const std::shared_ptr<BundleTreeNode>& target, bool deep) {
    // A node never transfers to itself. The target is remembered as the destination, and the file
    // map is copied because each file leaves it during the loop.
    if (!target || target.get() == this) return;
    addReportMarkDeep("move to " + target->getFullName(), false);
    m_destinationTree = target;

    const Dependencies files = m_arrDependencies;
    for (const auto& [path, item] : files) {
        if (item->isBundleDepItem()) {
            auto bundle = std::static_pointer_cast<BundleDepFileItem>(item);
            // The program-wide item is made on the main queue, when the entry
            // of the application takes the bundle; a delivery queued there may
            // not have run yet. Look it up on the main thread, after it.
            platform::runOnMainSync([&bundle] {
                syncRemoveFromModelAppDepItem(AppDependencyItemGenerator::GetInstance().getCachedItemByDepItem(bundle));
            });
            // The bundle record leaves this node. Unless it lies inside another application, it
            // becomes an application-support file and is placed on the target as an
            // explicit-domain file.
            removeDepFileItem(bundle);
            if (bundle->isInOtherApp()) continue;  // leaves the tree altogether
            bundle->clearSeparatorTypeAndChangeGroupType(APP_DEP_GROUP_APPLICATION_SUPPORT);
            bundle->addToBundleTreeNodeWithSeparatorType(target, SEPARATOR_EXPLICIT_DOMAIN);
        } else {
            // Plain files are moved by placing them on the target as explicit-domain files.
            item->addToBundleTreeNodeWithSeparatorType(target, SEPARATOR_EXPLICIT_DOMAIN);
        }
    }
    if (!deep) return;
    const SubTrees children = m_arrSubTrees;
    // Only descendants without application records of their own follow. A child that has records
    // keeps its files.
    for (const auto& [name, child] : children)
        if (child->getAppInfos().empty()) child->transferDepFilesToBundleTreeDeep(target, true);
}

// Does nothing without a model item. The removal itself runs through the main queue.
void BundleTreeNode::syncRemoveFromModelAppDepItem(const std::shared_ptr<AppDependencyItem>& item) {
    if (!item) return;
    platform::runOnMainSync([item] { item->removeFromModel(); });
}

// ---------------------------------------------------------------------------
// Statistics

void BundleTreeNode::updateTreeStatistics() {
    // Rebuilt from scratch from the current application records, so removed records stop counting.
    // The node joins the visible trees if any record is visible, otherwise the skip trees if any
    // is skipped; a strong node also joins the strong trees. The system tree count is 0 or 1 per
    // node.
    auto stats = std::make_shared<BundleTreeNodeStatistics>();
    for (const auto& app : m_arrAppInfos) {
        if (app->isVisibleByUser()) stats->setCountOfVisibleApps(stats->countOfVisibleApps() + 1);
        if (app->isInSkipList()) stats->setCountOfSkipApps(stats->countOfSkipApps() + 1);
        if (app->isSystem()) stats->setCountOfSystemApps(stats->countOfSystemApps() + 1);
    }
    if (m_bIsSystemBundleID) stats->setCountOfSystemBundleTrees(1);
    if (!m_pluginsDependenciesSet.empty()) stats->setHasPluginItem(true);
    auto self = shared_from_this();
    if (stats->countOfVisibleApps() > 0)
        stats->visibleTrees()->insert(self);
    else if (stats->countOfSkipApps() > 0)
        stats->skipTrees()->insert(self);
    if (m_isStrongAppReference) stats->strongAppTrees()->insert(self);
    m_currentNodeStats = std::move(stats);
}

void BundleTreeNode::recalculateDeepCountStatistics() {
    auto total = std::make_shared<BundleTreeNodeStatistics>();
    // A fresh total is installed first. It is then merged with this node's own counts and with
    // each child's total after that child recalculates, so totals build bottom-up in one walk.
    m_currentNodePlusSubNodesStats = total;
    updateTreeStatistics();
    total->addStatistics(*m_currentNodeStats);
    for (const auto& [name, child] : m_arrSubTrees) {
        child->recalculateDeepCountStatistics();
        total->addStatistics(*child->currentNodeStatsPlusSubNodes());
    }
}

// Clears the tree sets of both the own and the combined statistics, on every node below as well.
void BundleTreeNode::clearStatsTreesInfo() {
    if (m_currentNodeStats) m_currentNodeStats->clearStatsTreesInfo();
    if (m_currentNodePlusSubNodesStats) m_currentNodePlusSubNodesStats->clearStatsTreesInfo();
    for (const auto& [name, child] : m_arrSubTrees) child->clearStatsTreesInfo();
}

bool BundleTreeNode::hasVisibleApps() const {
    return m_currentNodeStats && m_currentNodeStats->countOfVisibleApps() > 0;
}

// Missing statistics count as zero. Example: own visible 1 and total 3 gives true, while own 1 and
// total 1 gives false.
bool BundleTreeNode::hasVisibleAppsInSubNodes() const {
    const int64_t own = m_currentNodeStats ? m_currentNodeStats->countOfVisibleApps() : 0;
    const int64_t all = m_currentNodePlusSubNodesStats ? m_currentNodePlusSubNodesStats->countOfVisibleApps() : 0;
    return own < all;
}

// With permanent removal every application counts. Otherwise one whose path is in the trash does
// not.
bool BundleTreeNode::isCountedForRepresentedGroup(const BundleDepFileItem& app) {
    if (UserDefaultsSettings::GetInstance().removeFilesPermanently()) return true;
    return !PathsGenerator::GetInstance().pathInTrash(app.getPath());
}

// ---------------------------------------------------------------------------
// Searches

std::vector<std::shared_ptr<BundleTreeNode>> BundleTreeNode::findSubBundleTreesThatInString(
    const std::optional<std::string>& text) const {
    // A breadth-first walk. Children whose full name, plain or alphanumeric, occurs in the
    // lowercased text are followed. A node at level 2 or deeper with no matching child is a
    // candidate, and only the candidates at the deepest such level are returned. Example: if one
    // matching branch ends at level 2 and another at level 3, only the level-3 nodes come back.
    if (!text) return {};
    const std::string lowered = NamePreparedForSeparators::composedLowercase(*text);
    // An empty name never matches, since it would occur in any text.
    auto occurs = [&](const std::string& name) { return !name.empty() && lowered.find(name) != std::string::npos; };

    std::map<int32_t, std::vector<std::shared_ptr<BundleTreeNode>>> best;
    int32_t top = 0;
    std::vector<std::shared_ptr<const BundleTreeNode>> frontier{shared_from_this()};
    while (!frontier.empty()) {
        std::vector<std::shared_ptr<const BundleTreeNode>> next;
        for (const auto& node : frontier) {
            bool anyMatched = false;
            for (const auto& [name, child] : node->m_arrSubTrees) {
                // A level without a name of its own (two dots in a row, or only
                // punctuation in the alphanumeric form) names nothing: its full
                // name is its parent's plus a dot, or even a shorter name, and
                // would occur in the name of every file of the parent's
                // namespace, or far beyond it.
                const bool named = !child->getLevelName().empty();
                if ((named && occurs(child->getFullName())) || child->getLevel() == 0 ||
                    (named && occurs(child->getFullNameOnlyAlphaNumeric()) &&
                     !NamePreparedForSeparators::alphanumericOnly(child->getLevelName()).empty())) {
                    next.push_back(child);
                    anyMatched = true;
                }
            }
            const int32_t level = node->getLevel();
            // Since levels only grow from one round to the next, top only rises, and shallower
            // candidates left in best are ignored.
            if (!anyMatched && level >= top && level >= 2) {
                best[level].push_back(std::const_pointer_cast<BundleTreeNode>(node));
                top = level;
            }
        }
        frontier = std::move(next);
    }
    auto it = best.find(top);
    return it == best.end() ? std::vector<std::shared_ptr<BundleTreeNode>>{} : it->second;
}

// ---------------------------------------------------------------------------
// Events

void BundleTreeNode::notifyListenerThatAddedSubContainer(const std::shared_ptr<BundleTreeNode>& node) {
    // Events travel upward: each node hands them unchanged to its own listener, adding itself only
    // when an application record arrives on it.
    if (auto l = listener()) l->onAddedSubBundleTree(node);
}

void BundleTreeNode::notifyListenerThatAddedBundleDepItem(const std::shared_ptr<BundleDepFileItem>& item) {
    if (auto l = listener()) l->onAddedBundleDepItemAddedToTree(item, shared_from_this());
}

void BundleTreeNode::onAddedSubBundleTree(const std::shared_ptr<BundleTreeNode>& node) {
    if (auto l = listener()) l->onAddedSubBundleTree(node);
}

void BundleTreeNode::onAddedBundleDepItemAddedToTree(const std::shared_ptr<BundleDepFileItem>& item,
                                                     const std::shared_ptr<BundleTreeNode>& tree) {
    if (auto l = listener()) l->onAddedBundleDepItemAddedToTree(item, tree);
}

// ---------------------------------------------------------------------------
// Report

void BundleTreeNode::printInfoOfTreeIntoString(std::string& text) const {
    // Writes the full name with its flags, then the marks, then the files. Bundles are tagged b,
    // and system bundles b,s.
    text += m_sFullName;
    if (m_bIsSystemBundleID) text += " [system]";
    if (m_isStrongAppReference) text += " [strong]";
    if (m_isCommonDomain) text += " [commonDomain]";
    text += "\n";
    for (const auto& mark : m_reportMarks) text += " : " + mark + "\n";

    std::vector<const DepFileItem*> files;
    files.reserve(m_arrDependencies.size());
    for (const auto& [path, item] : m_arrDependencies) files.push_back(item.get());
    UErrorCode status = U_ZERO_ERROR;
    // If no English collator can be made, the files stay in the map's path-key order.
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getEnglish(), status));
    if (U_SUCCESS(status) && collator) {
        // Stable, so paths the collator counts as equal keep the map's byte order.
        std::stable_sort(files.begin(), files.end(), [&](const DepFileItem* a, const DepFileItem* b) {
            UErrorCode s = U_ZERO_ERROR;
            return collator->compareUTF8(a->getPath(), b->getPath(), s) == UCOL_LESS;
        });
    }
    for (const DepFileItem* item : files) {
        text += " - ";
        if (item->isBundleDepItem()) {
            text += "[b";
            if (static_cast<const BundleDepFileItem*>(item)->isSystem()) text += ",s";
            text += "] ";
        }
        text += item->getPath();
        text += "\n";
    }
    text += "\n";
}
