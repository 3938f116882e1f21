/*
 * Runs the separation engine: one process-wide instance that collects applications, places every
 * found file on a node of a domain tree, and hands the result to a delegate. A run starts either
 * from tryToFindDependenciesUsingDelegate, whose application-search callbacks add bundles and
 * domains, or from addUserSelectedAppsUsingDelegate, which adds chosen and earlier applications
 * again. Both end in findAllDependenciesAndAddItToDelegate. That method runs DepSource's steps,
 * moves nested applications, delivers the files and marks the engine usable. Every file takes one
 * placement path: skip and existence checks, conversion to a bundle, the knowledge base, system
 * names, an explicit domain, then the place, name and domain separators in a fixed order. A file
 * that nothing places is kept for a second pass. The skip data, user-selected paths, aliases,
 * listener and last run's bundles each have their own mutex; the tree and the separators have
 * none.
 */
#include "leftovers/DependenciesTreeSeparator.h"

#include "foundation/FileItem.h"
#include "foundation/PathsGenerator.h"
#include "foundation/StringUtils.h"
#include "knowledge/BundleFilePathPrefixTree.h"
#include "knowledge/DomainBundleIdentifier.h"
#include "knowledge/KnowledgeBase.h"
#include "knowledge/SkipListManager.h"
#include "leftovers/ApplicationDirectoryUtils.h"
#include "leftovers/AppReport.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/BundleDomainIdentifierFinder.h"
#include "leftovers/BundleGroupTree.h"
#include "leftovers/BundleIdItem.h"
#include "leftovers/BundleTreeNode.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DepSource.h"
#include "leftovers/DepSourceSupport.h"
#include "leftovers/NamePreparedForSeparators.h"
#include "leftovers/RootTreeNode.h"
#include "leftovers/SeparatedBundleItem.h"
#include "leftovers/SeparatorByDomain.h"
#include "leftovers/SeparatorByName.h"
#include "leftovers/SeparatorByPlace.h"
#include "platform/Dispatch.h"
#include "platform/MetadataQuery.h"
#include "platform/Root.h"
#include "platform/Text.h"
#include "settings/UserDefaultsSettings.h"

namespace {

// The engine, the factory that makes the application searcher, and the one mutex that guards both.
struct InstanceState {
    std::mutex mutex;
    std::shared_ptr<DependenciesTreeSeparator> instance;
    DependenciesTreeSeparator::AppsSearcherFactory factory;
};

InstanceState& instanceState() {
    static auto* state = new InstanceState;  // lives for the process: background queues use it until the end
    return *state;
}

// The skip list forgets a path it takes in as a user-selected application
// through the engine that exists at that moment, if any.
void registerUserSelectedAppDropper() {
    // Registered once per process, even though GetInstance and RecreateInstance call this every
    // time.
    static std::once_flag once;
    std::call_once(once, [] {
        SkipListManager::setUserSelectedAppDropper([](const std::string& path) {
            // The engine is looked up when the skip list calls, so after RecreateInstance the
            // newest engine is the one that forgets the path.
            if (auto engine = DependenciesTreeSeparator::existingInstance()) engine->dropUserSelectedApp(path);
        });
    });
}

}  // namespace

// ---------------------------------------------------------------------------
// Single instance

std::shared_ptr<DependenciesTreeSeparator> DependenciesTreeSeparator::existingInstance() {
    auto& state = instanceState();
    std::lock_guard lock(state.mutex);
    return state.instance;
}

std::shared_ptr<DependenciesTreeSeparator> DependenciesTreeSeparator::GetInstance() {
    registerUserSelectedAppDropper();
    // Fast path: an existing engine is returned without creating anything.
    if (auto engine = existingInstance()) return engine;
    // Made outside the lock: making an engine may parse the knowledge base,
    // and no caller should wait for that behind the lock.
    auto fresh = create();
    auto& state = instanceState();
    std::lock_guard lock(state.mutex);
    // If another thread installed an engine in the meantime, that one wins and the fresh one is
    // dropped. Every caller gets the same instance.
    if (!state.instance) state.instance = std::move(fresh);
    return state.instance;
}

void DependenciesTreeSeparator::RecreateInstance() {
    registerUserSelectedAppDropper();
    // Made outside the lock, for the same reason as in GetInstance.
    auto fresh = create();
    std::shared_ptr<DependenciesTreeSeparator> old;
    {
        auto& state = instanceState();
        std::lock_guard lock(state.mutex);
        // Callers that still hold the old engine keep it alive; only new lookups see the fresh
        // one. The old engine is released at the end of the method, outside the lock.
        old = std::exchange(state.instance, fresh);
    }
    // The scanning-name listener carries over to the fresh engine, so its holder keeps getting
    // progress.
    if (old) fresh->setScanningDirectoryNameListener(old->scanningDirectoryNameListener());
    // The support record is dropped as well, so its engine link and cached trees do not reach into
    // the new engine's runs.
    DepSourceSupport::RecreateInstance();
}

void DependenciesTreeSeparator::setAppsSearcherFactory(AppsSearcherFactory factory) {
    auto& state = instanceState();
    std::lock_guard lock(state.mutex);
    state.factory = std::move(factory);
}

void DependenciesTreeSeparator::resetForTesting() {
    std::shared_ptr<DependenciesTreeSeparator> old;
    {
        auto& state = instanceState();
        std::lock_guard lock(state.mutex);
        // Moved out under the lock but released after it, so the old engine's destruction never
        // runs while the lock is held.
        old = std::move(state.instance);
        state.factory = nullptr;
    }
    DepSourceSupport::RecreateInstance();
}

std::shared_ptr<DependenciesTreeSeparator> DependenciesTreeSeparator::create() {
    // init uses shared_from_this, which works only once make_shared has finished, so it cannot run
    // in the constructor.
    auto engine = std::make_shared<DependenciesTreeSeparator>(Private{});
    engine->init();
    return engine;
}

DependenciesTreeSeparator::DependenciesTreeSeparator(Private) {}

DependenciesTreeSeparator::~DependenciesTreeSeparator() = default;

void DependenciesTreeSeparator::init() {
    // Not usable until a run has completed.
    m_isCanBeUsed.store(false);
    // Both skip values start empty, not null. isSkipPath and isSkipDomainIdentifier use them
    // without a null check.
    m_skipUniqueIdentifiers = std::make_shared<const std::set<std::string>>();
    m_skipTree = std::make_shared<const BundleFilePathPrefixTree>();
    // The engine listens to the root, so new nodes and bundles reach the separators through
    // onAddedSubBundleTree and onAddedBundleDepItemAddedToTree.
    m_rootTreeElement = RootTreeNode::initWithParentWithListener(nullptr, shared_from_this());
    auto& knowledgeBase = KnowledgeBase::sharedInstance();
    knowledgeBase.prepareForUse();
    m_knowledge = knowledgeBase.currentSnapshot();
    m_bundleGroupTree = std::make_shared<BundleGroupTree>(m_knowledge);
    m_pSeparatorByDomain = std::make_unique<SeparatorByDomain>(m_rootTreeElement);
    // Gets the knowledge base's separators when a snapshot exists, and none otherwise.
    m_pSeparatorByName = std::make_unique<SeparatorByName>(m_rootTreeElement, m_knowledge ? m_knowledge->separators() : nullptr);
    m_pSeparatorByName->doInitContent();
    // Built after the name separator, because it keeps a reference to it.
    m_pSeparatorByPlace = std::make_unique<SeparatorByPlace>(m_rootTreeElement, *m_pSeparatorByName);
    // Read only here, so a change of the setting takes effect only with the next engine.
    m_cachedRemoveFilesPermanently = UserDefaultsSettings::GetInstance().removeFilesPermanently();
}

// ---------------------------------------------------------------------------
// Preparing a run

void DependenciesTreeSeparator::prepareForScan() {
    auto& knowledgeBase = KnowledgeBase::sharedInstance();
    knowledgeBase.prepareForUse();
    // The snapshot taken here is used by the whole run, even if the shared base changes later.
    m_knowledge = knowledgeBase.currentSnapshot();
    m_bundleGroupTree = std::make_shared<BundleGroupTree>(m_knowledge);
    std::weak_ptr<DependenciesTreeSeparator> weakSelf = weak_from_this();
    // The tester holds the engine weakly; once the engine is gone, every path counts as not
    // skipped.
    m_bundleGroupTree->setSkipPathTester([weakSelf](const std::string& path) {
        auto self = weakSelf.lock();
        return self && self->isSkipPath(path);
    });
}

void DependenciesTreeSeparator::changeSkipUniqueIdentifiers(const std::vector<std::string>& identifiers) {
    // The tree is built before taking the lock, so readers are not blocked meanwhile. A missing
    // tree becomes an empty one.
    std::shared_ptr<const BundleFilePathPrefixTree> tree = UserDefaultsSettings::GetInstance().skipListManager().buildSkipTree();
    auto unique = std::make_shared<const std::set<std::string>>(identifiers.begin(), identifiers.end());
    std::lock_guard lock(m_skipMutex);
    m_skipTree = tree ? std::move(tree) : std::make_shared<const BundleFilePathPrefixTree>();
    // Readers copy the shared pointers under this lock, so a tree or set already in use stays
    // alive after a swap.
    m_skipUniqueIdentifiers = std::move(unique);
}

// ---------------------------------------------------------------------------
// Runs

void DependenciesTreeSeparator::tryToFindDependenciesUsingDelegate(
    const std::shared_ptr<DependenciesTreeSeparatorDelegate>& delegate) {
    m_pDelegate = delegate;
    // Bundles opened by an earlier run are not reused.
    m_openedBundles.clear();
    AppReport::shared().updateStatus("Start search apps...");
    AppsSearcherFactory factory;
    {
        auto& state = instanceState();
        std::lock_guard lock(state.mutex);
        // The factory is copied out, so the searcher is made and run without holding the lock.
        factory = state.factory;
    }
    m_pAppsSearcher = factory ? factory() : nullptr;
    // Without a factory the application search is skipped and the run goes straight to placement.
    if (m_pAppsSearcher)
        m_pAppsSearcher->findAppsWithDelegate(shared_from_this());
    else
        onAppsSearchComplete();
}

void DependenciesTreeSeparator::addUserSelectedAppsUsingDelegate(
    const std::vector<std::string>& paths, const std::shared_ptr<DependenciesTreeSeparatorDelegate>& delegate) {
    m_pDelegate = delegate;
    m_openedBundles.clear();
    AppReport::shared().updateStatus("Processing old apps...");
    // Every node forgets its files before any application is added again.
    clearDependensiesInTree(m_rootTreeElement);

    // Applications of the earlier run are re-added last. Example: a previous run with A and B, and
    // a new choice C, adds C first, then the earlier user-selected paths, then A and B.
    const auto allAddedApps = std::exchange(m_arrAllAddedApps, {});
    std::set<std::string> userSelectedApps;
    {
        std::lock_guard lock(m_userSelectedMutex);
        userSelectedApps = std::exchange(m_arrUserSelectedApps, {});
        // After this, the set of newly selected paths holds only the paths of this call.
        m_arrNewUserSelectedApps.clear();
    }

    AppReport::shared().updateStatus("Adding new apps...");
    for (const auto& path : paths) addNewUserSelectedAppWithPath(path);
    for (const auto& path : userSelectedApps) addUserSelectedAppWithPath(path);
    for (const auto& [path, item] : allAddedApps) addBundleWithPath(path);
    findAllDependenciesAndAddItToDelegate();
}

void DependenciesTreeSeparator::addNewUserSelectedAppWithPath(const std::string& path) {
    // An empty path is ignored, and nothing is recorded for it.
    if (path.empty()) return;
    {
        std::lock_guard lock(m_userSelectedMutex);
        m_arrNewUserSelectedApps.insert(path);
        m_arrUserSelectedApps.insert(path);
    }
    // The bundle is added after the lock is released.
    addBundleWithPath(path);
}

void DependenciesTreeSeparator::addUserSelectedAppWithPath(const std::string& path) {
    if (path.empty()) return;
    {
        std::lock_guard lock(m_userSelectedMutex);
        m_arrUserSelectedApps.insert(path);
    }
    addBundleWithPath(path);
}

void DependenciesTreeSeparator::dropUserSelectedApp(const std::string& path) {
    std::lock_guard lock(m_userSelectedMutex);
    m_arrUserSelectedApps.erase(path);
}

void DependenciesTreeSeparator::clearDependensiesInTree(const std::shared_ptr<BundleTreeNode>& tree) {
    if (!tree) return;
    // Children are cleared before the node itself, depth first.
    for (const auto& [name, child] : tree->getSubTrees()) clearDependensiesInTree(child);
    tree->prepareForReseparate();
}

void DependenciesTreeSeparator::findAllDependenciesAndAddItToDelegate() {
    if (auto listener = scanningDirectoryNameListener()) listener->onStartSearchingForDependencies();
    m_bundleGroupTree->distributeApps();
    // Not-placed and system files from an earlier run are dropped before placement starts.
    m_arrFullyNotProcessedItems = {};
    m_arrPartlyNotProcessedItems = {};
    m_arrSystemItems = {};

    auto& report = AppReport::shared();
    report.updateStatus("Start search dependencies...");
    DepSource::FindAllDependenciesForSeparator(*this);
    report.updateStatus("End search dependencies...");
    // Every file of the run is placed: the next run opens the bundles afresh.
    m_openedBundles.clear();
    // The program quits: what was found stays undelivered.
    if (platform::isQuitting()) return;

    // Applications inside another application move to that application's node.
    std::weak_ptr<DependenciesTreeSeparator> weakSelf = weak_from_this();
    // The lookup never creates a node, and it returns nothing once the engine is gone.
    m_rootTreeElement->addDepFileItemsToMainBundleTreeWithSearcherDeep(
        [weakSelf](const DomainIdentifierPtr& identifier) -> std::shared_ptr<BundleTreeNode> {
            auto self = weakSelf.lock();
            return self ? self->getTreeWithDomainIdentifierCreateIfNotExist(identifier, false) : nullptr;
        },
        true);

    report.updateStatus("Start add dependencies...");
    addAllDependendenciesUsingDelegate();
    report.updateStatus("End add dependencies...");

    {
        std::vector<std::shared_ptr<SeparatedBundleItem>> bundles;
        bundles.reserve(m_arrAllAddedApps.size());
        // The last run's bundles are published under their own mutex, for allSeparatedBundles.
        for (const auto& [path, item] : m_arrAllAddedApps) bundles.push_back(item);
        std::lock_guard lock(m_separatedBundlesMutex);
        m_separatedBundlesOfLastRun = std::move(bundles);
    }
    // The delegate hears that the run ended before the engine is marked usable.
    if (auto receiver = delegate()) receiver->onDependenciesTreeSeparatorComplete();
    m_isCanBeUsed.store(true);
}

// ---------------------------------------------------------------------------
// Application search delegate

void DependenciesTreeSeparator::onFoundAppsPaths(const std::vector<std::string>& paths) {
    for (const auto& path : paths) addBundleWithPath(path);
}

void DependenciesTreeSeparator::onFoundBundleIdItems(const std::vector<std::shared_ptr<BundleIdItem>>& items) {
    for (const auto& item : items) onFoundBundleIdItem(item);
}

void DependenciesTreeSeparator::onFoundBundleIdItem(const std::shared_ptr<BundleIdItem>& item) {
    // A missing item or empty identifier is ignored.
    if (!item || item->str().empty()) return;
    // An identifier is cut into domains only where it is one: of several
    // joined in one name, the first ("com.acme.Lite.com.acme.Sync.plist").
    const std::string text = m_pSeparatorByDomain->joinedIdentifiers(item->str()).front();
    bool create = true;
    if (auto node = m_pSeparatorByDomain->findTreeNodeUsingPartDomainSearchForItemWithName(text)) {
        // group.com.example.app names an existing com.example.app: no domain
        // of its own. com.example.app.agent starts with it: a domain below.
        const size_t position = NamePreparedForSeparators::composedLowercase(text).find(node->getFullName());
        // Example: for group.com.example.app and an existing node com.example.app, the match is at
        // 6, so no domain is made. For com.example.app.agent the match is at 0, and the domain is
        // created. No match at all also creates it.
        if (position != std::string::npos && position != 0) create = false;
    }
    const DomainIdentifierPtr identifier = DomainBundleIdentifier::initWithBundleId(text);
    if (create) createDomainWithIdentifier(identifier);
    // The mark goes on whatever node the identifier finds, whether made just now or earlier.
    if (item->strongAppReference())
        if (auto node = getTreeForDomainIdentifier(identifier)) node->markAsTreeWithStrongAppReference();
}

void DependenciesTreeSeparator::onStartScanningPath(const std::string& path) {
    if (auto listener = scanningDirectoryNameListener()) listener->onScanningDirectoryChangedWithDirectoryName(path);
}

void DependenciesTreeSeparator::onAppsSearchComplete() {
    // The searcher is released before placement starts.
    m_pAppsSearcher.reset();
    findAllDependenciesAndAddItToDelegate();
}

// ---------------------------------------------------------------------------
// Tree listener

void DependenciesTreeSeparator::onAddedSubBundleTree(const std::shared_ptr<BundleTreeNode>& node) {
    // Each new node is registered with the domain and name separators, so later files can match
    // it.
    if (m_pSeparatorByDomain) m_pSeparatorByDomain->registedBundleNode(node);
    if (m_pSeparatorByName) m_pSeparatorByName->registerRelationWithBundleTree(node);
}

void DependenciesTreeSeparator::onAddedBundleDepItemAddedToTree(const std::shared_ptr<BundleDepFileItem>& item,
                                                                const std::shared_ptr<BundleTreeNode>& tree) {
    // The application info is recorded first; the binary and display names are registered with the
    // name separator afterwards.
    processAppInfoAddedToTree(item, tree);
    if (m_pSeparatorByName && item) {
        m_pSeparatorByName->registerRelationBetweenBundleTreeAndAppName(tree, item->getBinaryName());
        m_pSeparatorByName->registerApplicationProductName(tree, item->getDisplayName());
    }
}

void DependenciesTreeSeparator::processAppInfoAddedToTree(const std::shared_ptr<BundleDepFileItem>& item,
                                                          const std::shared_ptr<BundleTreeNode>& tree) {
    if (!item || !tree) return;
    auto receiver = delegate();
    // Without a delegate nothing is recorded: the bundle joins neither the group tree nor the list
    // of added applications.
    if (!receiver) return;
    const DomainIdentifierPtr identifier = tree->buildDomainIdentifier();
    auto separated = std::make_shared<SeparatedBundleItem>(item, identifier);
    m_bundleGroupTree->addItem(separated);
    // Keyed by path, so a bundle added twice keeps its latest record.
    if (const std::string path = item->getPath(); !path.empty()) m_arrAllAddedApps[path] = separated;
    // An application on a system node stays hidden even when its info could be shown.
    if (isCanShowAppWithInfo(item) && !tree->isSystemBundleID()) {
        item->setIsVisibleByUser(true);
        receiver->foundAppInfoAndAddedToTreeWithDomainIdentifier(item, identifier);
    } else {
        item->setIsVisibleByUser(false);
    }
}

bool DependenciesTreeSeparator::isCanShowAppWithInfo(const std::shared_ptr<BundleDepFileItem>& item) const {
    if (!item || item->isSystem()) return false;
    const std::string path = item->getPath();
    // With permanent removal off, an application in the Trash is not shown.
    if (!m_cachedRemoveFilesPermanently && PathsGenerator::GetInstance().pathInTrash(path)) return false;
    // A user-selected path is shown before the skip list is checked, so a skipped application the
    // user chose still appears.
    if (isUserSelectedPath(path)) return true;
    if (isSkipPath(path)) {
        // The skip flag is set here in both directions, as a side effect of the check.
        item->setIsInSkipList(true);
        return false;
    }
    item->setIsInSkipList(false);
    return item->isInAppropriateForDisplayPath() && !item->isInOtherApp() && !item->isInFramework();
}

// ---------------------------------------------------------------------------
// Adding files

bool DependenciesTreeSeparator::addDepItemWithParentDepItemWithSystemOverrideDomainIdentifier(
    const std::shared_ptr<DepFileItem>& item, const std::shared_ptr<DepFileItem>& parent, bool systemOverride,
    DomainIdentifierPtr domainIdentifier) {
    if (!item) return false;
    const std::string path = item->getPath();
    // A skipped file is only flagged and still goes on to be placed.
    if (isSkipPath(path)) item->setIsInSkipList(true);
    // A node that no longer exists stops here.
    if (!isCanAddDepItem(item)) return false;
    // Nothing inside a framework or plug-in, except a bundle of an
    // application that its search found there (a helper application in a
    // framework's Helpers folder): it is placed as a part of that application.
    if (BundleDepFileItem::isPathInFramework(path) &&
        !(item->isBundleDepItem() && static_cast<const BundleDepFileItem&>(*item).isInOtherApp()))
        return false;

    std::shared_ptr<DepFileItem> current = item;
    // Symbolic links stand for aliases, which are files: never bundles. (Only
    // a link to a folder could open as one, and the folder tree marks those.)
    std::shared_ptr<BundleDepFileItem> bundle;
    if (item->isBundleDepItem() || !item->getFileItem()->isSymLink())
        bundle = BundleDepFileItem::ConvertFromDepFileItem(item, m_openedBundles);
    if (bundle) {
        // A file below a skipped path stays skipped as a bundle too.
        if (bundle != item && item->isInSkipList()) bundle->setIsInSkipList(true);
        current = bundle;
        // A domain passed in by the caller wins over the one found for the bundle.
        if (!domainIdentifier)
            domainIdentifier = BundleDomainIdentifierFinder::shared().findIdentifierForOpenedBundleAt(
                path, m_openedBundles.bundleAtPath(path).get());
    } else if (!m_cachedRemoveFilesPermanently && PathsGenerator::GetInstance().pathInTrash(path)) {
        // Here only a non-bundle in the Trash is dropped, and only with permanent removal off.
        return false;
    }

    // The parent is set before placement, because moving a file to a node checks it against the
    // parent's node.
    current->setParentDepFileItem(parent);
    // The knowledge base comes first. Any matching record settles the file, a system record
    // included.
    if (separateDepItemUsingKnowledgeBase(current)) return true;
    // A kernel extension the knowledge base does not place is dropped.
    if (platform::equalsIgnoringCase(platform::pathExtension(path), "kext")) return false;
    if (systemOverride || isSystemDepItem(current)) {
        separateDepItemAsSystem(current);
        return true;
    }
    // An explicit domain that yields no node falls through to the separators.
    if (domainIdentifier && separateDepItemToDomainIdentifier(current, domainIdentifier)) return true;
    separateDepItem(current);
    // Still type 0 after every separator, so the file is kept for a later pass.
    if (current->getCurrentSeparatorType() == SEPARATOR_NOT_SEPARATED) {
        recordNotPlaced(current, parent);
        return false;
    }
    return true;
}

void DependenciesTreeSeparator::recordNotPlaced(const std::shared_ptr<DepFileItem>& item,
                                                const std::shared_ptr<DepFileItem>& parent) {
    // With a parent, the file is kept under the parent's path. Without one, it waits for
    // tryReseparateUnusedItems.
    if (parent)
        m_arrPartlyNotProcessedItems.addObjectWithSeparatorKey(item, parent->getPath());
    else
        m_arrFullyNotProcessedItems.insert(item);
}

bool DependenciesTreeSeparator::addDepItem(const std::shared_ptr<DepFileItem>& item) {
    return addDepItemWithParentDepItemWithSystemOverrideDomainIdentifier(item, nullptr, false, nullptr);
}

bool DependenciesTreeSeparator::addDepItemWithParentDepItem(const std::shared_ptr<DepFileItem>& item,
                                                            const std::shared_ptr<DepFileItem>& parent) {
    return addDepItemWithParentDepItemWithSystemOverrideDomainIdentifier(item, parent, false, nullptr);
}

bool DependenciesTreeSeparator::addDepItemToDomainIdentifier(const std::shared_ptr<DepFileItem>& item,
                                                             const DomainIdentifierPtr& domainIdentifier) {
    return addDepItemWithParentDepItemWithSystemOverrideDomainIdentifier(item, nullptr, false, domainIdentifier);
}

bool DependenciesTreeSeparator::addSystemDepItem(const std::shared_ptr<DepFileItem>& item) {
    return addDepItemWithParentDepItemWithSystemOverrideDomainIdentifier(item, nullptr, true, nullptr);
}

void DependenciesTreeSeparator::addBundleWithPath(const std::string& path) {
    if (path.empty()) return;
    const auto parent = parentBundlePath(path);
    // Parents are added first, recursively, so an enclosing application has its node before the
    // bundle nested in it.
    if (parent) addBundleWithPath(*parent);
    // An extension or XPC service found inside an application (Launch
    // Services knows it by its identifier) is a part of that application: it
    // joins the tree as an application bundle inside another one, so that
    // the files named after it go to the application that carries it.
    const bool partOfApplication = parent && platform::isNestedBundleExtension(platform::pathExtension(path));
    // The name rules out what can be no bundle; whether an application's name
    // is a folder, the node tells.
    if (!partOfApplication && !ApplicationDirectoryUtils::hasApplicationName(path) &&
        BundleDepFileItem::GroupTypeByFileName(path) == APP_DEP_GROUP_NOT_DEFINED)
        return;
    auto node = FileItem::createTreeForPathWithDeep(path, 0);
    if (!node) return;
    APP_DEPENDENCY_GROUP_TYPE group = BundleDepFileItem::GroupTypeByFileItem(*node);
    // Example: an extension inside an application whose file gives no group, but which resolves to
    // a folder, is taken as an executable.
    if (group == APP_DEP_GROUP_NOT_DEFINED && partOfApplication && node->resolvesToFolder())
        group = APP_DEP_GROUP_EXECUTABLES;
    if (group == APP_DEP_GROUP_NOT_DEFINED) return;
    auto item = BundleDepFileItem::CreateFromFileItemWithGroup(node, group, m_openedBundles);
    // The bundle takes the full placement path, like any other file.
    if (item) addDepItem(item);
}

bool DependenciesTreeSeparator::addAliasPathType(const std::optional<std::string>& path, int32_t type) {
    if (!path) return false;
    std::lock_guard lock(m_aliasesMutex);
    // A set, so each path and type pair is stored once. The same path with another type is stored
    // again.
    m_brokenAliasesPathes.emplace(*path, type);
    return true;
}

void DependenciesTreeSeparator::enumerateAliasesWithBlock(const AliasBlock& block) const {
    if (!block) return;
    // Iterates a copy taken under the lock, so the block runs unlocked and can itself add aliases.
    for (const auto& [path, type] : brokenAliasesPathes()) block(path, type);
}

std::set<std::pair<std::string, int32_t>> DependenciesTreeSeparator::brokenAliasesPathes() const {
    std::lock_guard lock(m_aliasesMutex);
    return m_brokenAliasesPathes;
}

void DependenciesTreeSeparator::saveFileItemsTree(const std::shared_ptr<FileItem>& root) {
    // Null roots are ignored; saved trees stay referenced by the engine.
    if (root) m_arrSavedFileItems.push_back(root);
}

void DependenciesTreeSeparator::prepareForStartFindAllDependenciesFiles() {
    m_pSeparatorByDomain->prepareForStartFindAllDependenciesFiles();
    m_pSeparatorByName->prepareForStartFindAllDependenciesFiles();
}

void DependenciesTreeSeparator::tryReseparateUnusedItems() {
    // Swapped out first, because addDepItem can put a file back into the set; such a file waits
    // for the next call.
    const DepFileItemSet previous = std::exchange(m_arrFullyNotProcessedItems, {});
    for (const auto& item : previous.items()) addDepItem(item);
}

// ---------------------------------------------------------------------------
// Placement

bool DependenciesTreeSeparator::separateDepItemUsingKnowledgeBase(const std::shared_ptr<DepFileItem>& item) {
    if (!item || !item->getFileItem() || !m_knowledge) return false;
    bool recordFound = false;
    bool systemRecord = false;
    bool someNodeHasVisibleApps = false;
    std::vector<std::shared_ptr<BundleTreeNode>> nodes;
    std::vector<std::shared_ptr<KnowledgeRecord>> records;
    m_knowledge->enumerateRecordsForFileItemUsingBlock(*item->getFileItem(), [&](const std::shared_ptr<KnowledgeRecord>& record) {
        if (!record) return;
        if (record->isSystemItem()) {
            // A system record makes the whole file a system file, whatever the other records say.
            systemRecord = true;
            recordFound = true;
            return;
        }
        // Creates the record's domain if needed. A record that yields no node is not counted as
        // found.
        auto node = createDomainWithIdentifier(record->domainIdentifier());
        if (!node) return;
        nodes.push_back(node);
        records.push_back(record);
        someNodeHasVisibleApps = someNodeHasVisibleApps || node->hasVisibleApps();
        recordFound = true;
    });
    if (!recordFound) return false;
    if (systemRecord) {
        separateDepItemAsSystem(item);
        return true;
    }
    for (size_t i = 0; i < nodes.size(); ++i) {
        // When some node has visible applications, nodes without any are skipped. Example: records
        // for A (visible) and B (hidden) place the file on A only. Records for two hidden nodes
        // place it on both.
        if (someNodeHasVisibleApps && !nodes[i]->hasVisibleApps()) continue;
        std::shared_ptr<DepFileItem> target = item;
        // Index 0 uses the file itself, and each later index uses a fresh copy.
        if (i > 0) {
            target = item->createCopyOfDepFileItem();
            // A copy of a skipped file is just as skipped.
            target->setIsInSkipList(item->isInSkipList());
        }
        target->applyKnowledgeRecord(records[i]);
        target->addToBundleTreeNodeWithSeparatorType(nodes[i], SEPARATOR_KNOWLEDGE_BASE_RECORD);
    }
    return true;
}

void DependenciesTreeSeparator::separateDepItem(const std::shared_ptr<DepFileItem>& item) {
    if (!item) return;
    // A package whose bundle gives an identifier goes straight to that domain; otherwise it is
    // separated like any other file.
    if (item->getFileItem() && item->getFileItem()->isPackage() && separatePackageDepItem(item)) return;
    // Directly in ~/Library, among Apple's own folders, and in the folder all
    // users share, only an exact name decides.
    if (SeparatorByPlace::isInExactNamePlace(*item)) {
        m_pSeparatorByPlace->separateByExactName(item);
        // The full-domain match still runs. Which result holds is decided by separator type, since
        // only a higher type replaces a lower one.
        m_pSeparatorByDomain->separateItemUsingType(item, SEPARATOR_FULL_DOMAIN);
        return;
    }
    if (m_pSeparatorByPlace->separateRuntimeIdentifier(item)) return;
    // Apart from the early returns, the strongest type reached holds: full name 4 over full domain
    // 3 over partial name 2 over partial domain 1. Of equal types, the first one reached stays.
    m_pSeparatorByName->separateItemUsingType(item, SEPARATOR_FULL_NAME);
    if (m_pSeparatorByPlace->separateByEditionName(item)) return;
    m_pSeparatorByDomain->separateItemUsingType(item, SEPARATOR_FULL_DOMAIN);
    m_pSeparatorByDomain->separateItemUsingType(item, SEPARATOR_PARTIAL_DOMAIN);
    m_pSeparatorByName->separateItemUsingType(item, SEPARATOR_PARTIAL_NAME);
    m_pSeparatorByPlace->separateVendorPrefixedItem(item);
    m_pSeparatorByPlace->separateByProductLevel(item);
}

bool DependenciesTreeSeparator::separatePackageDepItem(const std::shared_ptr<DepFileItem>& item) {
    if (!item) return false;
    const std::string path = item->getPath();
    if (path.empty()) return false;
    const DomainIdentifierPtr identifier =
        BundleDomainIdentifierFinder::shared().findIdentifierForOpenedBundleAt(path, m_openedBundles.bundleAtPath(path).get());
    if (!identifier) return false;
    return separateDepItemToDomainIdentifier(item, identifier);
}

bool DependenciesTreeSeparator::separateDepItemToDomainIdentifier(const std::shared_ptr<DepFileItem>& item,
                                                                  const DomainIdentifierPtr& domainIdentifier) {
    if (!item) return false;
    auto node = createDomainWithIdentifier(domainIdentifier);
    if (!node) return false;
    // Explicit domain is the highest type, 6, so no later separator can move the file off this
    // node.
    item->addToBundleTreeNodeWithSeparatorType(node, SEPARATOR_EXPLICIT_DOMAIN);
    return true;
}

void DependenciesTreeSeparator::separateDepItemAsSystem(const std::shared_ptr<DepFileItem>& item) {
    // System files are only collected here, never placed on a node.
    m_arrSystemItems.insert(item);
}

bool DependenciesTreeSeparator::isSystemDepItem(const std::shared_ptr<DepFileItem>& item) {
    if (!item || !item->getFileItem()) return false;
    const std::string& name = item->getFileItem()->getNameWithExt();
    // Only these two names are recognised, case-insensitively; other system files come from the
    // knowledge base.
    return platform::equalsIgnoringCase(name, ".DS_Store") || platform::equalsIgnoringCase(name, ".localized");
}

bool DependenciesTreeSeparator::isCanAddDepItem(const std::shared_ptr<DepFileItem>& item) {
    // The node's own word: every node a run adds was loaded during that run.
    return item && item->getFileItem() && item->getFileItem()->isExist();
}

// ---------------------------------------------------------------------------
// Domains

std::shared_ptr<BundleTreeNode> DependenciesTreeSeparator::getTreeWithDomainIdentifierCreateIfNotExist(
    const DomainIdentifierPtr& domainIdentifier, bool createIfNotExist) {
    return BundleTreeNode::GetTreeWithDomainIdentifierUsingRootTreeCreateIfNotExist(domainIdentifier, m_rootTreeElement,
                                                                                    createIfNotExist);
}

// ---------------------------------------------------------------------------
// Queries

std::vector<std::shared_ptr<SeparatedBundleItem>> DependenciesTreeSeparator::allSeparatedBundles() const {
    std::lock_guard lock(m_separatedBundlesMutex);
    // Returns a copy taken under the lock.
    return m_separatedBundlesOfLastRun;
}

bool DependenciesTreeSeparator::isSkipPath(std::string_view path) const {
    // A folder that holds a skipped path is skipped too: removing the folder
    // would remove what the user asked never to be offered.
    const auto tree = skipTree();
    // Example: with ~/A/B skipped, ~/A/B/c is skipped by prefix, ~/A because it holds a skipped
    // subpath, and ~/C is not skipped.
    return tree->hasTerminatorPrefixForPath(path) || tree->hasSubpathsForPath(path);
}

bool DependenciesTreeSeparator::isSkipDomainIdentifier(const DomainIdentifierPtr& domainIdentifier) const {
    // A missing or empty identifier counts as skipped.
    if (!domainIdentifier || domainIdentifier->uniqueIdentifier().empty()) return true;
    return skipUniqueIdentifiers()->count(domainIdentifier->uniqueIdentifier()) != 0;
}

bool DependenciesTreeSeparator::isUserSelectedPath(const std::optional<std::string>& path) const {
    // An absent path is never user-selected.
    if (!path) return false;
    std::lock_guard lock(m_userSelectedMutex);
    return m_arrUserSelectedApps.count(*path) != 0;
}

bool DependenciesTreeSeparator::isNewUserSelectedPath(const std::optional<std::string>& path) const {
    if (!path) return false;
    std::lock_guard lock(m_userSelectedMutex);
    return m_arrNewUserSelectedApps.count(*path) != 0;
}

bool DependenciesTreeSeparator::isItemHasParentInSet(const std::shared_ptr<DepFileItem>& item,
                                                     const std::vector<std::shared_ptr<DepFileItem>>& set) {
    if (!item) return false;
    const std::string path = item->getPath();
    for (const auto& member : set)
        if (member && isInFolder(path, member->getPath())) return true;
    return false;
}

void DependenciesTreeSeparator::setScanningDirectoryNameListener(const std::shared_ptr<ScanningDirectoryNameListener>& listener) {
    std::lock_guard lock(m_listenerMutex);
    // Held weakly, so a listener that has gone away is simply not called.
    m_scanningDirectoryNameListener = listener;
}

std::shared_ptr<ScanningDirectoryNameListener> DependenciesTreeSeparator::scanningDirectoryNameListener() const {
    std::lock_guard lock(m_listenerMutex);
    return m_scanningDirectoryNameListener.lock();
}

std::shared_ptr<const std::set<std::string>> DependenciesTreeSeparator::skipUniqueIdentifiers() const {
    std::lock_guard lock(m_skipMutex);
    return m_skipUniqueIdentifiers;
}

std::shared_ptr<const BundleFilePathPrefixTree> DependenciesTreeSeparator::skipTree() const {
    std::lock_guard lock(m_skipMutex);
    return m_skipTree;
}
