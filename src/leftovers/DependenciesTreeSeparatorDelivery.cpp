// The last part of a separation run: the placed files become application,
// remains and group entries.
#include "leftovers/DependenciesTreeSeparator.h"

#include <algorithm>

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
#include "platform/Dispatch.h"
#include "platform/Root.h"
#include "platform/Text.h"

namespace {

std::shared_ptr<BundleTreeNode> onlyNode(const std::optional<BundleTreeNodeSet>& set) {
    if (!set) return nullptr;
    auto nodes = set->nodes();
    return nodes.size() == 1 ? nodes.front() : nullptr;
}

int64_t countOf(const std::optional<BundleTreeNodeSet>& set) { return set ? int64_t(set->size()) : 0; }

std::string uniqueIdentifierText(const DomainIdentifierPtr& identifier) {
    return identifier ? identifier->uniqueIdentifier() : std::string("(null)");
}

}  // namespace

void DependenciesTreeSeparator::addAllDependendenciesUsingDelegate() {
    m_rootTreeElement->recalculateDeepCountStatistics();
    // Over a copy: a walk creates no nodes, but the map is the tree's own.
    const BundleTreeNode::SubTrees subRoots = m_rootTreeElement->getSubTrees();
    for (const auto& [name, subRoot] : subRoots) addAllDependenciesFromTreeHideLeftovers(subRoot, false);
    m_rootTreeElement->clearStatsTreesInfo();
    queueGroupStep();
}

void DependenciesTreeSeparator::addAllDependenciesFromTreeHideLeftovers(
    const std::shared_ptr<BundleTreeNode>& tree, bool hideLeftovers,
    const std::vector<std::shared_ptr<DepFileItem>>& inherited) {
    if (!tree) return;
    const auto own = tree->currentNodeStats();
    const auto all = tree->currentNodeStatsPlusSubNodes();
    if (!own || !all) return;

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
    if (candidate && level == 1) candidate = own->countOfVisibleApps() > 0 || (visible == 0 && strong <= 1);
    if (candidate && !plugin && level != 0) {
        // Step 2: the subtree as one entry.
        if (visible == 0 && ((strong == 0 && hideLeftovers) || skipped != 0)) return;  // hidden leftovers
        std::shared_ptr<BundleTreeNode> target;
        if (visible == 1)
            target = onlyNode(all->visibleTrees());
        else if (strong == 1)
            target = onlyNode(all->strongAppTrees());
        if (!target) target = tree;
        if (auto destination = target->destinationTree()) target = destination;
        const DomainIdentifierPtr identifier = target->buildDomainIdentifier();
        std::vector<std::shared_ptr<DepFileItem>> files;
        tree->addDependenciesToSetDeep(files, true);
        if (visible == 1) files.insert(files.end(), inherited.begin(), inherited.end());
        tree->addReportMarkDeep("combined " + std::string(visible == 1 ? "app" : "remains") + " " + target->getFullName(),
                                true);
        deliverDependencies(files, identifier);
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
    if (!systemHere && (own->countOfVisibleApps() > 0 || (own->countOfSkipApps() == 0 && tree->isStrongAppReference()))) {
        const DomainIdentifierPtr identifier = tree->buildDomainIdentifier();
        std::vector<std::shared_ptr<DepFileItem>> files;
        tree->addDependenciesToSetDeep(files, false);
        if (own->countOfVisibleApps() > 0) files.insert(files.end(), inherited.begin(), inherited.end());
        tree->addReportMarkDeep(
            "single " + std::string(visible == 1 ? "app" : "remains") + " " + uniqueIdentifierText(identifier), false);
        deliverDependencies(files, identifier);
    }
    // Below the second level of a bundle identifier, sub-nodes start hidden
    // unless their parent is a vendor prefix shared by several applications.
    const bool hideBelow = tree->isCommonDomain() ? false : (hideLeftovers ? true : level > 1);
    if (strong != 0 || visible != 0 || tree->isCommonDomain()) {
        // Files that carry this domain after a prefix of their own, held by
        // its installed application, belong to the installed applications
        // below it as well: their vendor's shared folders (a group container
        // "TEAMID.com.vendor"). A name that begins with the identifier stays
        // the application's own.
        std::vector<std::shared_ptr<DepFileItem>> passedDown = inherited;
        if (!systemHere && own->countOfVisibleApps() > 0 && level >= 2)
            for (const auto& [path, file] : tree->getDependencies()) {
                if (!file || file->isBundleDepItem()) continue;
                const auto type = file->getCurrentSeparatorType();
                if (type != SEPARATOR_FULL_DOMAIN && type != SEPARATOR_PARTIAL_DOMAIN) continue;
                if (NamePreparedForSeparators::composedLowercase(file->getNameUsedToSeparateItem()).starts_with(tree->getFullName()))
                    continue;
                passedDown.push_back(file);
            }
        const BundleTreeNode::SubTrees children = tree->getSubTrees();
        for (const auto& [name, child] : children) addAllDependenciesFromTreeHideLeftovers(child, hideBelow, passedDown);
    }
}

void DependenciesTreeSeparator::deliverDependencies(const std::vector<std::shared_ptr<DepFileItem>>& files,
                                                    const DomainIdentifierPtr& domainIdentifier) {
    const auto list = removeDoubleContentFromDependenciesSet(files);
    if (auto receiver = delegate())
        receiver->foundDependendenciesForDomainIdentifierIsSkipLeftover(list, domainIdentifier,
                                                                        isSkipDomainIdentifier(domainIdentifier));
}

std::vector<std::shared_ptr<DepFileItem>> DependenciesTreeSeparator::removeDoubleContentFromDependenciesSet(
    const std::vector<std::shared_ptr<DepFileItem>>& dependencies) {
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
    if (folders.size() >= 2) {
        std::stable_sort(folders.begin(), folders.end(),
                         [](const auto& a, const auto& b) { return a->getPath().size() < b->getPath().size(); });
        for (size_t i = 0; i < folders.size(); ++i) {
            const std::string outer = folders[i]->getPath();
            for (size_t j = folders.size(); j-- > i + 1;)
                if (isInFolder(folders[j]->getPath(), outer)) folders.erase(folders.begin() + std::ptrdiff_t(j));
        }
    }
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
    std::unordered_set<const DepFileItem*> taken;
    m_bundleGroupTree->iterateOverRecordsWithBlock([&](const std::shared_ptr<AppsGroupInfo>& info) {
        if (!info || info->name().empty()) return;
        for (const auto& item : m_arrFullyNotProcessedItems.items()) {
            if (!item || taken.count(item.get())) continue;
            const std::string name = platform::lastPathComponent(item->getPath());
            if (!platform::equalsIgnoringCase(name, info->name()) &&
                !platform::equalsIgnoringCase(platform::deletingPathExtension(name), info->name()))
                continue;
            info->addExtraDependency(item);
            taken.insert(item.get());
        }
    });
    if (taken.empty()) return;
    DepFileItemSet rest;
    for (const auto& item : m_arrFullyNotProcessedItems.items())
        if (!taken.count(item.get())) rest.insert(item);
    m_arrFullyNotProcessedItems = std::move(rest);
}

void DependenciesTreeSeparator::queueGroupStep() {
    giveGroupsTheFilesNamedAfterThem();
    std::weak_ptr<DependenciesTreeSeparator> weakSelf = weak_from_this();
    auto groupTree = m_bundleGroupTree;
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
            AppsContainerPtr groupEntry = applications ? lists.addGroupWithInfo(applications, info) : nullptr;
            if (groupEntry && self) self->m_createdGroups.push_back(info);

            std::vector<AppsContainerPtr> members;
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
            if (!container || !gathered) return;
            for (const auto& dependency : gathered->extraDependencies()) container->addFileItem(dependency);
        });
    }
    report.updateStatus("End create app groups...");
    DuplicateRemainsFilter::removeDuplicates();
}
