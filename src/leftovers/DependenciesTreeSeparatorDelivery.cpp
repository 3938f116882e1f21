// The last part of a separation run: the placed files become application,
// remains and group entries.
#include "leftovers/DependenciesTreeSeparator.h"

#include <algorithm>
#include <functional>
#include <set>

#include "foundation/FileItem.h"
#include "foundation/StringUtils.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroupName.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppReport.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/AppsGroupInfo.h"
#include "leftovers/AppsListsAccess.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleGroupTree.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/DuplicateRemainsFilter.h"
#include "leftovers/NamePreparedForSeparators.h"
#include "leftovers/RootTreeNode.h"
#include "leftovers/SeparatedBundleItem.h"
#include "leftovers/SeparatorByDomain.h"
#include "leftovers/SeparatorByName.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Text.h"

namespace {

// Yields the node only when the set holds exactly one; an absent, empty or larger set gives
// nullptr.
std::shared_ptr<BundleTreeNode> onlyNode(const std::optional<BundleTreeNodeSet>& set) {
    if (!set) return nullptr;
    auto nodes = set->nodes();
    return nodes.size() == 1 ? nodes.front() : nullptr;
}

// An absent set counts as zero, so callers can compare counts without checking presence.
int64_t countOf(const std::optional<BundleTreeNodeSet>& set) { return set ? int64_t(set->size()) : 0; }

// A null identifier becomes the text "(null)", so identifier comparisons below never dereference
// null.
std::string uniqueIdentifierText(const DomainIdentifierPtr& identifier) {
    return identifier ? identifier->uniqueIdentifier() : std::string("(null)");
}

// Whether a node or one below it holds a skip-listed application.
bool holdsSkippedApplication(const BundleTreeNode& node) {
    // Missing statistics count as no skip-listed application.
    const auto stats = node.currentNodeStatsPlusSubNodes();
    return stats && countOf(stats->skipTrees()) != 0;
}

void addFilesBesideSkippedApplications(const std::shared_ptr<BundleTreeNode>& tree, const std::shared_ptr<BundleTreeNode>& shown,
                                       std::vector<std::shared_ptr<DepFileItem>>& files) {
    // The subtree's files for its one shown application, beside a
    // skip-listed one. That one is installed too: its branch stays hidden
    // with it, and the files of a node above both of them (the vendor's own
    // folders, which may hold its data) are not the shown application's
    // alone, so they stay where they are.
    std::set<const BundleTreeNode*> towardsShown;
    // Marks the shown node and each parent above it, stopping after tree is reached. These are the
    // nodes that lead to the shown application.
    for (auto node = shown; node; node = node->getParent()) {
        towardsShown.insert(node.get());
        if (node == tree) break;
    }
    // Recursive walk from tree. An off-path branch holding a skip-listed application is pruned
    // whole. For example, with com.vendor over appA (shown) and appB (skipped), com.vendor's own
    // files are left out because appB sits beside the path. appA's files are taken and appB is
    // never entered.
    std::function<void(const std::shared_ptr<BundleTreeNode>&)> gather = [&](const std::shared_ptr<BundleTreeNode>& node) {
        const bool onPath = towardsShown.count(node.get()) != 0;
        if (!onPath && holdsSkippedApplication(*node)) return;
        bool sharedWithSkipped = false;
        if (onPath && node != shown) {
            const auto own = node->currentNodeStats();
            sharedWithSkipped = own && own->countOfSkipApps() > 0;
            for (const auto& [name, child] : node->getSubTrees())
                if (!towardsShown.count(child.get()) && holdsSkippedApplication(*child)) sharedWithSkipped = true;
        }
        // A shared node only withholds its own files; its children are still visited below.
        if (!sharedWithSkipped) node->addDependenciesToSetDeep(files, false);
        for (const auto& [name, child] : node->getSubTrees()) gather(child);
    };
    gather(tree);
}

}  // namespace

// Recalculates the deep statistics first because the walk reads them. Collects every entry into
// m_pendingDeliveries before anything reaches the delegate, because the sharing pass needs all
// entries at once. Only then are the entries de-duplicated and handed over. Stats are cleared and
// the group step queued last.
void DependenciesTreeSeparator::addAllDependendenciesUsingDelegate() {
    m_rootTreeElement->recalculateDeepCountStatistics();
    m_pendingDeliveries.clear();
    // Over a copy: a walk creates no nodes, but the map is the tree's own.
    const BundleTreeNode::SubTrees subRoots = m_rootTreeElement->getSubTrees();
    for (const auto& [name, subRoot] : subRoots) addAllDependenciesFromTreeHideLeftovers(subRoot, false);
    shareFoldersHoldingOtherApplications();
    // std::exchange moves the queued entries out and leaves m_pendingDeliveries empty for the next
    // run. Without a delegate, the de-duplicated lists are dropped.
    for (auto& pending : std::exchange(m_pendingDeliveries, {})) {
        const auto list = removeDoubleContentFromDependenciesSet(pending.files);
        if (auto receiver = delegate())
            receiver->foundDependendenciesForDomainIdentifierIsSkipLeftover(list, pending.identifier,
                                                                            isSkipDomainIdentifier(pending.identifier));
    }
    m_rootTreeElement->clearStatsTreesInfo();
    queueGroupStep();
}

// Finds installed, non-system application nodes that a directory entry name refers to. It tries
// the name as given and without its extension: "Foo.app" tries "Foo.app" then "Foo". When both are
// the same, the repeat is filtered by add.
std::vector<std::shared_ptr<BundleTreeNode>> DependenciesTreeSeparator::applicationNodesNamedBy(std::string_view name, bool byNames) const {
    std::vector<std::shared_ptr<BundleTreeNode>> nodes;
    auto add = [&nodes](const std::shared_ptr<BundleTreeNode>& node) {
        // Null and already-collected nodes are ignored, so the result holds no duplicates.
        if (!node || std::find(nodes.begin(), nodes.end(), node) != nodes.end()) return;
        const auto& apps = node->getAppInfos();
        const bool installed = std::any_of(apps.begin(), apps.end(), [](const auto& app) {
            // Counts as installed when an application is visible, or skip-listed without being a
            // system one.
            return app->isVisibleByUser() || (app->isInSkipList() && !app->isSystem());
        });
        if (installed && !node->isSystemBundleID()) nodes.push_back(node);
    };
    const auto dictionaries = m_pSeparatorByName->getInnerData();
    for (const std::string& candidate : {std::string(name), platform::deletingPathExtension(std::string(name))}) {
        if (candidate.empty()) continue;
        // The domain separator lookup by beginning name runs for every candidate, files included.
        add(m_pSeparatorByDomain->installedApplicationBeginningName(candidate));
        // Name dictionaries are consulted only when byNames is set, which the caller passes for
        // child folders.
        if (!byNames) continue;
        const NamePreparedForSeparators prepared(candidate);
        const std::string* keys[] = {&prepared.originalName(), &prepared.lowercaseName(), &prepared.alphanumericName()};
        // The three dictionaries are keyed by original, lowercase and alphanumeric name in that
        // order. The alphanumeric key is used only when NamePreparedForSeparators judges it
        // reliable.
        for (size_t i = 0; i < 3; ++i)
            if (!keys[i]->empty() && (i < 2 || NamePreparedForSeparators::isReliableComponent(*keys[i])))
                if (const auto* set = dictionaries[i]->setOfObjectsWithSeparatorKey(*keys[i]))
                    for (const auto& node : *set) add(node);
    }
    return nodes;
}

void DependenciesTreeSeparator::shareFoldersHoldingOtherApplications() {
    // A folder that holds a file or folder of another installed application
    // is never one application's alone: that application lists it too, so
    // the folder is shared and kept with "keep common service files". Of a
    // skip-listed application, the folder is skipped with it; a remains entry
    // never takes a folder holding an installed application's files.
    auto entryOf = [](const std::shared_ptr<BundleTreeNode>& node) {
        // The entry is the node's destination tree when it has one, matching how step 2 picks its
        // target.
        auto target = node->destinationTree() ? node->destinationTree() : node;
        return target->buildDomainIdentifier();
    };
    struct Addition {
        DomainIdentifierPtr identifier;
        std::shared_ptr<DepFileItem> file;
    };
    std::vector<Addition> additions;
    // First pass: decides for each queued folder whether it is dropped, kept, or kept and also
    // given to other applications' entries.
    for (auto& pending : m_pendingDeliveries) {
        const std::string own = uniqueIdentifierText(pending.identifier);
        std::vector<std::shared_ptr<DepFileItem>> kept;
        kept.reserve(pending.files.size());
        for (const auto& file : pending.files) {
            // Only plain directories are examined; bundle items and packages are never dropped or
            // shared here.
            const bool folder = file && !file->isBundleDepItem() && file->getFileItem() && file->getFileItem()->isDir() &&
                                !file->getFileItem()->isPackage();
            std::vector<std::string> names;
            // If the directory cannot be listed, names stays empty and the folder is kept
            // unchanged.
            if (folder)
                if (auto listing = platform::contentsOfDirectory(file->getPath())) names = std::move(*listing);
            bool drop = false;
            std::vector<DomainIdentifierPtr> sharers;
            for (const auto& name : names) {
                // A folder named after an application, or anything named by
                // its identifier: a file called "data" is nobody's by name.
                const std::string child = platform::appendPathComponent(file->getPath(), name);
                const bool childFolder = platform::isDirectory(child) && !platform::isSymbolicLink(child);
                for (const auto& node : applicationNodesNamedBy(name, childFolder)) {
                    const bool shown = node->hasVisibleApps();
                    // A skip-listed application's child drops the folder from this entry. It also
                    // marks the file object skip-listed, which blocks every later addition of it,
                    // from any entry.
                    if (!shown) {
                        drop = true;  // a skip-listed application's
                        file->setIsInSkipList(true);
                        continue;
                    }
                    auto identifier = entryOf(node);
                    // The entry's own application, or one without an identifier, does not make the
                    // folder shared.
                    if (!identifier || identifier->uniqueIdentifier() == own) continue;
                    // A remains entry loses the folder; an installed application's entry keeps it
                    // and records the other application as a sharer.
                    if (!pending.ofInstalledApplication) drop = true;
                    else sharers.push_back(identifier);
                }
            }
            if (drop) continue;
            kept.push_back(file);
            for (const auto& identifier : sharers) additions.push_back({identifier, file});
        }
        pending.files = std::move(kept);
    }
    // Runs after every entry was scanned, so a skip-list mark set by a later entry still stops an
    // earlier sharer's addition.
    for (const auto& addition : additions) {
        if (addition.file->isInSkipList()) continue;
        auto it = std::find_if(m_pendingDeliveries.begin(), m_pendingDeliveries.end(), [&](const PendingDelivery& pending) {
            return uniqueIdentifierText(pending.identifier) == addition.identifier->uniqueIdentifier();
        });
        // A sharer without a queued entry gets a new one, marked as an installed application's.
        // Otherwise the file is appended once, compared by pointer.
        if (it == m_pendingDeliveries.end()) {
            m_pendingDeliveries.push_back({addition.identifier, {addition.file}, true});
        } else if (std::find(it->files.begin(), it->files.end(), addition.file) == it->files.end()) {
            it->files.push_back(addition.file);
        }
    }
}

// Walks one subtree and queues entries for it. inherited carries vendor files passed down from
// installed applications above.
void DependenciesTreeSeparator::addAllDependenciesFromTreeHideLeftovers(
    const std::shared_ptr<BundleTreeNode>& tree, bool hideLeftovers,
    const std::vector<std::shared_ptr<DepFileItem>>& inherited) {
    if (!tree) return;
    const auto own = tree->currentNodeStats();
    const auto all = tree->currentNodeStatsPlusSubNodes();
    if (!own || !all) return;

    // These counts and flags are taken over the node plus everything below it. systemHere looks at
    // the node alone.
    const int64_t visible = countOf(all->visibleTrees());
    const int64_t strong = countOf(all->strongAppTrees());
    const int64_t skipped = countOf(all->skipTrees());
    const bool plugin = all->hasPluginItem();
    const int32_t level = tree->getLevel();
    const bool systemHere =
        tree->isSystemBundleID() || own->countOfSystemApps() > 0 || own->countOfSystemBundleTrees() > 0;
    const bool systemBelow = all->countOfSystemApps() > 0 || all->countOfSystemBundleTrees() > 0;

    // Step 1: is the subtree one entry?
    bool candidate = !systemHere && !systemBelow && !tree->isCommonDomain() && visible <= 1;
    // At level 1 a subtree is combined only if the node itself holds a visible application, or
    // nothing is visible and at most one strong application lies below.
    if (candidate && level == 1) candidate = own->countOfVisibleApps() > 0 || (visible == 0 && strong <= 1);
    // Level 0 and subtrees holding a plugin item are never combined; they go node by node.
    if (candidate && !plugin && level != 0) {
        // Step 2: the subtree as one entry.
        if (visible == 0 && ((strong == 0 && hideLeftovers) || skipped != 0)) return;  // hidden leftovers
        std::shared_ptr<BundleTreeNode> target;
        // The entry is named after the one visible application, else the one strong one, else the
        // subtree's own node. The destination tree takes precedence over all of them.
        if (visible == 1)
            target = onlyNode(all->visibleTrees());
        else if (strong == 1)
            target = onlyNode(all->strongAppTrees());
        if (!target) target = tree;
        if (auto destination = target->destinationTree()) target = destination;
        const DomainIdentifierPtr identifier = target->buildDomainIdentifier();
        // Every file of the subtree goes with it: the installed application's
        // own, the vendor's, and those of the vendor's products that are gone.
        std::vector<std::shared_ptr<DepFileItem>> files;
        // With a visible application beside a skip-listed one, the subtree's files are gathered
        // selectively by addFilesBesideSkippedApplications instead of all at once.
        if (visible == 1 && skipped != 0)
            addFilesBesideSkippedApplications(tree, onlyNode(all->visibleTrees()), files);
        else
            tree->addDependenciesToSetDeep(files, true);
        // Inherited vendor files join only an installed application's entry, never a remains
        // entry.
        if (visible == 1) files.insert(files.end(), inherited.begin(), inherited.end());
        tree->addReportMarkDeep("combined " + std::string(visible == 1 ? "app" : "remains") + " " + target->getFullName(),
                                true);
        // Only queues the entry; it is flagged as an installed application's when exactly one
        // application is visible.
        deliverDependencies(files, identifier, visible == 1);
        return;
    }

    // Step 3: node by node.
    if (own->countOfAllTypeApps() == 0 && m_bundleGroupTree) {
        const auto groupTree = m_bundleGroupTree;
        const std::function<std::shared_ptr<AppsGroupInfo>(const std::shared_ptr<BundleDepFileItem>&, const DomainIdentifierPtr&)>
            groupOf = [groupTree](const std::shared_ptr<BundleDepFileItem>& app, const DomainIdentifierPtr& identifier) {
                return groupTree->groupTreeInfoForBundleItem(std::make_shared<SeparatedBundleItem>(app, identifier));
            };
        if (auto group = tree->getRepresentedGroupInTree<AppsGroupInfo>(groupOf)) {
            tree->addReportMarkDeep("combined group " + group->uniqueIdentifier(), false);
            if (auto info = groupTree->groupTreeInfoForGroupId(group->uniqueIdentifier())) {
                std::vector<std::shared_ptr<DepFileItem>> files;
                tree->addDependenciesToSetDeep(files, false);
                for (const auto& file : files) info->addExtraDependency(file);
            }
        }
    }
    // Queues the node's own files when it is not a system node and either shows an application or
    // is a strong reference without skip-listed applications.
    if (!systemHere && (own->countOfVisibleApps() > 0 || (own->countOfSkipApps() == 0 && tree->isStrongAppReference()))) {
        const DomainIdentifierPtr identifier = tree->buildDomainIdentifier();
        std::vector<std::shared_ptr<DepFileItem>> files;
        tree->addDependenciesToSetDeep(files, false);
        if (own->countOfVisibleApps() > 0) files.insert(files.end(), inherited.begin(), inherited.end());
        tree->addReportMarkDeep(
            "single " + std::string(visible == 1 ? "app" : "remains") + " " + uniqueIdentifierText(identifier), false);
        deliverDependencies(files, identifier, own->countOfVisibleApps() > 0);
    }
    // Below the second level of a bundle identifier, sub-nodes start hidden
    // unless their parent is a vendor prefix shared by several applications.
    const bool hideBelow = tree->isCommonDomain() ? false : (hideLeftovers ? true : level > 1);
    // Children are visited only when something installed lies below or the node is a common
    // domain. Otherwise the rest of the subtree stays undelivered.
    if (strong != 0 || visible != 0 || tree->isCommonDomain()) {
        // Files that carry this domain after a prefix of their own, held by
        // its installed application, belong to the installed applications
        // below it as well: their vendor's shared folders (a group container
        // "TEAMID.com.vendor"). A name that begins with the identifier stays
        // the application's own.
        std::vector<std::shared_ptr<DepFileItem>> passedDown = inherited;
        // Example: under "com.vendor", a file named "TEAMID.com.vendor" is passed down because its
        // composed lowercase name does not start with the node's full name. A file named
        // "com.vendor.cache" starts with it and is not passed down.
        if (!systemHere && own->countOfVisibleApps() > 0 && level >= 2)
            for (const auto& [path, file] : tree->getDependencies()) {
                if (!file || file->isBundleDepItem()) continue;
                const auto type = file->getCurrentSeparatorType();
                if (type != SEPARATOR_FULL_DOMAIN && type != SEPARATOR_PARTIAL_DOMAIN) continue;
                if (NamePreparedForSeparators::composedLowercase(file->getNameUsedToSeparateItem()).starts_with(tree->getFullName()))
                    continue;
                passedDown.push_back(file);
            }
        // Iterates over a copy of the children map, as the root loop does.
        const BundleTreeNode::SubTrees children = tree->getSubTrees();
        for (const auto& [name, child] : children) addAllDependenciesFromTreeHideLeftovers(child, hideBelow, passedDown);
    }
}

// Nothing reaches the delegate here. Entries wait in m_pendingDeliveries until
// addAllDependendenciesUsingDelegate flushes them after the sharing pass.
void DependenciesTreeSeparator::deliverDependencies(const std::vector<std::shared_ptr<DepFileItem>>& files,
                                                    const DomainIdentifierPtr& domainIdentifier,
                                                    bool ofInstalledApplication) {
    m_pendingDeliveries.push_back({domainIdentifier, files, ofInstalledApplication});
}

std::vector<std::shared_ptr<DepFileItem>> DependenciesTreeSeparator::removeDoubleContentFromDependenciesSet(
    const std::vector<std::shared_ptr<DepFileItem>>& dependencies) {
    // Lists of zero or one element are returned unchanged, including a lone null. Longer lists
    // lose their nulls.
    if (dependencies.size() < 2) return dependencies;
    std::vector<std::shared_ptr<DepFileItem>> bundles;
    std::vector<std::shared_ptr<DepFileItem>> folders;
    std::vector<std::shared_ptr<DepFileItem>> others;
    for (const auto& item : dependencies) {
        if (!item) continue;
        if (item->isBundleDepItem())
            bundles.push_back(item);
        else if (item->getFileItem() && item->getFileItem()->isDir())
            folders.push_back(item);
        else
            others.push_back(item);
    }
    // Sorting by path length puts outer folders before inner ones. stable_sort keeps input order
    // among equal lengths. The inner loop runs backwards so each erase leaves the indexes still to
    // visit unchanged.
    if (folders.size() >= 2) {
        std::stable_sort(folders.begin(), folders.end(),
                         [](const auto& a, const auto& b) { return a->getPath().size() < b->getPath().size(); });
        for (size_t i = 0; i < folders.size(); ++i) {
            const std::string outer = folders[i]->getPath();
            for (size_t j = folders.size(); j-- > i + 1;)
                if (isInFolder(folders[j]->getPath(), outer)) folders.erase(folders.begin() + std::ptrdiff_t(j));
        }
    }
    // Result order is kept folders, then files not inside any kept folder, then bundle items
    // untouched. Example: /a, /a/b and /a/b/c.txt reduce to /a.
    std::vector<std::shared_ptr<DepFileItem>> result = folders;
    for (const auto& item : others) {
        const std::string path = item->getPath();
        const bool inside = std::any_of(folders.begin(), folders.end(),
                                        [&](const auto& folder) { return isInFolder(path, folder->getPath()); });
        if (!inside) result.push_back(item);
    }
    result.insert(result.end(), bundles.begin(), bundles.end());
    return result;
}

// ---------------------------------------------------------------------------
// The group step (main queue)

void DependenciesTreeSeparator::giveGroupsTheFilesNamedAfterThem() {
    // A suite keeps data of all its applications in a folder named after the
    // suite ("Application Support/Studio Suite"), which no member's name
    // matches. A file that no rule placed and that bears a group's name is
    // that group's: the group's removal takes it, no member's alone does.
    if (!m_bundleGroupTree || m_arrFullyNotProcessedItems.empty()) return;
    // Tracks taken items by pointer so each unplaced file goes to the first group in iteration
    // order that matches it.
    std::unordered_set<const DepFileItem*> taken;
    m_bundleGroupTree->iterateOverRecordsWithBlock([&](const std::shared_ptr<AppsGroupInfo>& info) {
        if (!info || info->name().empty()) return;
        for (const auto& item : m_arrFullyNotProcessedItems.items()) {
            if (!item || taken.count(item.get())) continue;
            const std::string name = platform::lastPathComponent(item->getPath());
            // Matches the whole name or the name without its extension, ignoring case.
            if (!platform::equalsIgnoringCase(name, info->name()) &&
                !platform::equalsIgnoringCase(platform::deletingPathExtension(name), info->name()))
                continue;
            info->addExtraDependency(item);
            taken.insert(item.get());
        }
    });
    if (taken.empty()) return;
    // The unplaced set is rebuilt only when something was taken, leaving the rest in place.
    DepFileItemSet rest;
    for (const auto& item : m_arrFullyNotProcessedItems.items())
        if (!taken.count(item.get())) rest.insert(item);
    m_arrFullyNotProcessedItems = std::move(rest);
}

void DependenciesTreeSeparator::queueGroupStep() {
    // Runs synchronously before the main-queue step is posted, so the groups already hold these
    // files when it runs.
    giveGroupsTheFilesNamedAfterThem();
    std::weak_ptr<DependenciesTreeSeparator> weakSelf = weak_from_this();
    auto groupTree = m_bundleGroupTree;
    // The engine is captured weakly and the group tree strongly. If the engine is gone, the step
    // still builds groups and only skips recording them in m_createdGroups.
    platform::mainQueue().async([weakSelf, groupTree] { runGroupStep(weakSelf, groupTree); });
}

void DependenciesTreeSeparator::runGroupStep(const std::weak_ptr<DependenciesTreeSeparator>& engine,
                                             const std::shared_ptr<BundleGroupTree>& groupTree) {
    auto& report = AppReport::shared();
    report.updateStatus("Start create app groups...");
    if (groupTree) {
        auto& lists = AppsListsAccess::shared();
        const auto self = engine.lock();
        // A partial run reuses the engine: the report lists the groups of the
        // last run only, not those of every run again.
        if (self) self->m_createdGroups.clear();
        groupTree->iterateOverRecordsWithBlock([&](const std::shared_ptr<AppsGroupInfo>& info) {
            const auto applications = lists.applicationsList();
            // A group entry is made only when an applications list exists. Members are still
            // processed without one.
            AppsContainerPtr groupEntry = applications ? lists.addGroupWithInfo(applications, info) : nullptr;
            if (groupEntry && self) self->m_createdGroups.push_back(info);

            std::vector<AppsContainerPtr> members;
            // Each member loses its bundle's item from its executables group, since the group
            // entry stands for it.
            for (const auto& separated : info->separatedBundles()) {
                AppsContainerPtr app = lists.appByIdentifier(separated->domainIdentifier());
                if (!app) continue;
                auto item = AppDependencyItemGenerator::GetInstance().getCachedItemByDepItem(separated->bundle());
                if (auto list = app->getDependencies(); list && item)
                    list->removeItemFromGroupWithName(item, AppDependencyGroupName::GetNameByType(APP_DEP_GROUP_EXECUTABLES));
                members.push_back(app);
            }
            for (const auto& app : members)
                if (app->getList() != lists.applicationsList()) lists.forceRemoveFromModelAppItem(app);

            if (!groupEntry) return;
            auto container = groupEntry->dependenciesContainer();
            auto gathered = groupTree->groupTreeInfoForGroupId(info->uniqueIdentifier());
            // Gathered extra dependencies, including files named after the group and
            // group-represented node files, go into the group entry's container.
            if (!container || !gathered) return;
            for (const auto& dependency : gathered->extraDependencies()) container->addFileItem(dependency);
        });
    }
    report.updateStatus("End create app groups...");
    // Runs after every group is built, so duplicate remains are removed against the final entries.
    DuplicateRemainsFilter::removeDuplicates();
}
