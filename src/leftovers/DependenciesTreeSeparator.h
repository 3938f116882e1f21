#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "knowledge/DomainIdentifier.h"
#include "leftovers/AppsSearcherDelegate.h"
#include "leftovers/BundleTreeListener.h"
#include "leftovers/OpenedBundles.h"
#include "leftovers/SearchRule.h"
#include "leftovers/SeparatorDictionary.h"

class AppsGroupInfo;
class BundleDepFileItem;
class BundleFilePathPrefixTree;
class BundleGroupTree;
class BundleIdItem;
class BundleTreeNode;
class DepFileItem;
class FileItem;
class KnowledgeBaseSnapshot;
class RootTreeNode;
class SeparatedBundleItem;
class SeparatorByDomain;
class SeparatorByName;
class SeparatorByPlace;

// Receiver of the results of a separation run (the scan driver). Every call
// comes on the engine's working queue.
class DependenciesTreeSeparatorDelegate {
public:
    virtual ~DependenciesTreeSeparatorDelegate() = default;
    // An application to show was placed in the tree.
    virtual void foundAppInfoAndAddedToTreeWithDomainIdentifier(const std::shared_ptr<BundleDepFileItem>& appInfo,
                                                                const DomainIdentifierPtr& domainIdentifier) = 0;
    // The files of one entry; skipLeftover when the domain is on the list of
    // skipped remains (or has no unique identifier). The list may be empty.
    virtual void foundDependendenciesForDomainIdentifierIsSkipLeftover(
        const std::vector<std::shared_ptr<DepFileItem>>& dependencies, const DomainIdentifierPtr& domainIdentifier,
        bool isSkipLeftover) = 0;
    // The run has delivered every entry.
    virtual void onDependenciesTreeSeparatorComplete() = 0;
};

// The scanning-state view: which folder the application search walks, and
// when the search for service files starts.
class ScanningDirectoryNameListener {
public:
    virtual ~ScanningDirectoryNameListener() = default;
    virtual void onScanningDirectoryChangedWithDirectoryName(const std::string& directoryName) = 0;
    virtual void onStartSearchingForDependencies() = 0;
};

// Found files in the order they were added, each object once.
class DepFileItemSet {
public:
    bool insert(const std::shared_ptr<DepFileItem>& item) {
        if (!item || !m_members.insert(item.get()).second) return false;
        m_items.push_back(item);
        return true;
    }
    bool contains(const DepFileItem* item) const { return m_members.count(item) != 0; }
    const std::vector<std::shared_ptr<DepFileItem>>& items() const { return m_items; }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }

private:
    std::vector<std::shared_ptr<DepFileItem>> m_items;
    std::unordered_set<const DepFileItem*> m_members;
};

// The engine that decides which application every found service file belongs
// to. It owns the domain tree of the run, takes the applications and bundle
// identifiers the application search reports, lets the steps of a run feed it
// every candidate file, places each file on one domain node, as a system file
// or nowhere, and then turns the tree into application, remains and group
// entries for its delegate.
//
// One process-wide instance, recreated for every full scan. A run works on the
// scan's serial working queue; only the group step and the report run on the
// main thread. The main thread never waits for the working queue: the few
// things it may touch (the usability flag, the user-selected paths, the
// scanning listener, the reported aliases) are guarded or atomic. The
// knowledge base and the skip lists are read from copies taken when a run is
// prepared, so a change while a run works reaches only the next run.
class DependenciesTreeSeparator final : public AppsSearcherDelegate,
                                        public BundleTreeListener,
                                        public DepItemsSeparator,
                                        public std::enable_shared_from_this<DependenciesTreeSeparator> {
public:
    using AppsSearcherFactory = std::function<std::shared_ptr<AppsSearcher>()>;
    using AliasBlock = std::function<void(const std::string& path, int32_t type)>;
    using PartlyNotProcessedItems = SeparatorDictionary<DepFileItem>;

    // --- Single instance
    // The engine, made on the first call.
    static std::shared_ptr<DependenciesTreeSeparator> GetInstance();
    // The engine when one has been made; never makes one.
    static std::shared_ptr<DependenciesTreeSeparator> existingInstance();
    // A fresh engine replaces the current one, keeping its scanning listener;
    // the run support record is dropped too.
    static void RecreateInstance();
    // How a full run makes its application search (the application catalogue
    // installs it). Without one a full run finds no applications.
    static void setAppsSearcherFactory(AppsSearcherFactory factory);
    // Tests: forgets the instance and the factory.
    static void resetForTesting();

    ~DependenciesTreeSeparator() override;
    DependenciesTreeSeparator(const DependenciesTreeSeparator&) = delete;
    DependenciesTreeSeparator& operator=(const DependenciesTreeSeparator&) = delete;

    // --- Preparing a run (working queue, in this order)
    void setWorkingQueue(std::shared_ptr<platform::DispatchQueue> queue) { m_pWorkQueue = std::move(queue); }
    std::shared_ptr<platform::DispatchQueue> getWorkingQueue() override { return m_pWorkQueue; }
    // A new empty group tree; the knowledge base re-parses when an update
    // was stored, and the run takes the base it will read throughout.
    void prepareForScan();
    // The user skip list as a path tree and the given skipped-remains
    // identifiers, both copied for the run.
    void changeSkipUniqueIdentifiers(const std::vector<std::string>& identifiers);

    // --- Runs (working queue)
    void tryToFindDependenciesUsingDelegate(const std::shared_ptr<DependenciesTreeSeparatorDelegate>& delegate);
    void addUserSelectedAppsUsingDelegate(const std::vector<std::string>& paths,
                                          const std::shared_ptr<DependenciesTreeSeparatorDelegate>& delegate);
    // Any thread.
    void dropUserSelectedApp(const std::string& path);

    // --- Application search delegate (working queue)
    void onFoundAppsPaths(const std::vector<std::string>& paths) override;
    void onFoundBundleIdItems(const std::vector<std::shared_ptr<BundleIdItem>>& items) override;
    void onFoundBundleIdItem(const std::shared_ptr<BundleIdItem>& item);
    void onStartScanningPath(const std::string& path) override;
    void onAppsSearchComplete() override;

    // --- Tree listener
    void onAddedSubBundleTree(const std::shared_ptr<BundleTreeNode>& node) override;
    void onAddedBundleDepItemAddedToTree(const std::shared_ptr<BundleDepFileItem>& item,
                                         const std::shared_ptr<BundleTreeNode>& tree) override;

    // --- Adding files: YES when the file was placed on a node or as a system file.
    bool addDepItemWithParentDepItemWithSystemOverrideDomainIdentifier(const std::shared_ptr<DepFileItem>& item,
                                                                       const std::shared_ptr<DepFileItem>& parent,
                                                                       bool systemOverride,
                                                                       DomainIdentifierPtr domainIdentifier);
    bool addDepItem(const std::shared_ptr<DepFileItem>& item);
    bool addDepItemWithParentDepItem(const std::shared_ptr<DepFileItem>& item,
                                     const std::shared_ptr<DepFileItem>& parent) override;
    bool addDepItemToDomainIdentifier(const std::shared_ptr<DepFileItem>& item,
                                      const DomainIdentifierPtr& domainIdentifier) override;
    bool addSystemDepItem(const std::shared_ptr<DepFileItem>& item) override;
    void addBundleWithPath(const std::string& path);
    // An alias the application search met (16 resolved to an application,
    // 17 broken). Any thread.
    bool addAliasPathType(const std::optional<std::string>& path, int32_t type);
    void enumerateAliasesWithBlock(const AliasBlock& block) const;
    void saveFileItemsTree(const std::shared_ptr<FileItem>& root) override;
    void prepareForStartFindAllDependenciesFiles();
    // The second pass over the files no rule placed and that have no parent.
    void tryReseparateUnusedItems();

    // --- Domains
    std::shared_ptr<BundleTreeNode> getTreeWithDomainIdentifierCreateIfNotExist(const DomainIdentifierPtr& domainIdentifier,
                                                                                bool createIfNotExist);
    std::shared_ptr<BundleTreeNode> createDomainWithIdentifier(const DomainIdentifierPtr& domainIdentifier) {
        return getTreeWithDomainIdentifierCreateIfNotExist(domainIdentifier, true);
    }
    std::shared_ptr<BundleTreeNode> getTreeForDomainIdentifier(const DomainIdentifierPtr& domainIdentifier) {
        return getTreeWithDomainIdentifierCreateIfNotExist(domainIdentifier, false);
    }

    // --- Queries
    // Other subsystems use the results of the last run only while this holds.
    bool isCanBeUsed() const { return m_isCanBeUsed.load(); }
    void markAsCannotBeUsed() { m_isCanBeUsed.store(false); }
    // Every bundle the last completed run placed, as that run handed it over:
    // the main thread may read it while the next run rebuilds its own.
    std::vector<std::shared_ptr<SeparatedBundleItem>> allSeparatedBundles() const;
    // The path is on the user skip list or lies below a path of it.
    bool isSkipPath(std::string_view path) const;
    // YES for a skipped-remains identifier, and for no identifier.
    bool isSkipDomainIdentifier(const DomainIdentifierPtr& domainIdentifier) const;
    bool isUserSelectedPath(const std::optional<std::string>& path) const;
    bool isNewUserSelectedPath(const std::optional<std::string>& path) const;
    static bool isItemHasParentInSet(const std::shared_ptr<DepFileItem>& item,
                                     const std::vector<std::shared_ptr<DepFileItem>>& set);
    void setScanningDirectoryNameListener(const std::shared_ptr<ScanningDirectoryNameListener>& listener);
    std::shared_ptr<ScanningDirectoryNameListener> scanningDirectoryNameListener() const;
    bool cachedRemoveFilesPermanently() const { return m_cachedRemoveFilesPermanently; }
    std::shared_ptr<const std::set<std::string>> skipUniqueIdentifiers() const;
    std::shared_ptr<const BundleFilePathPrefixTree> skipTree() const;
    const std::shared_ptr<RootTreeNode>& rootTreeElement() const { return m_rootTreeElement; }
    // The bundles the current run opened (working queue).
    OpenedBundles& openedBundles() { return m_openedBundles; }
    std::set<std::pair<std::string, int32_t>> brokenAliasesPathes() const;

    // --- What the run leaves for the report (read on the main thread once the
    // run has delivered).
    const std::shared_ptr<BundleGroupTree>& bundleGroupTree() const { return m_bundleGroupTree; }
    const std::vector<std::shared_ptr<AppsGroupInfo>>& createdGroups() const { return m_createdGroups; }
    const DepFileItemSet& systemItems() const { return m_arrSystemItems; }
    const PartlyNotProcessedItems& partlyNotProcessedItems() const { return m_arrPartlyNotProcessedItems; }
    const DepFileItemSet& fullyNotProcessedItems() const { return m_arrFullyNotProcessedItems; }
    const SeparatorByName& separatorByName() const { return *m_pSeparatorByName; }
    const std::shared_ptr<const KnowledgeBaseSnapshot>& knowledgeSnapshot() const { return m_knowledge; }

    // --- Entry delivery
    void addAllDependendenciesUsingDelegate();
    // `inherited`: files named after a domain above the tree that an
    // installed application there holds; every installed application below
    // shares them (a closer application never takes them from it).
    void addAllDependenciesFromTreeHideLeftovers(const std::shared_ptr<BundleTreeNode>& tree, bool hideLeftovers,
                                                 const std::vector<std::shared_ptr<DepFileItem>>& inherited = {});
    // The files without those lying inside another folder of the list;
    // application bundles stay wherever they lie.
    static std::vector<std::shared_ptr<DepFileItem>> removeDoubleContentFromDependenciesSet(
        const std::vector<std::shared_ptr<DepFileItem>>& dependencies);

    // --- Placement steps
    bool separateDepItemUsingKnowledgeBase(const std::shared_ptr<DepFileItem>& item);
    void separateDepItem(const std::shared_ptr<DepFileItem>& item);
    bool separatePackageDepItem(const std::shared_ptr<DepFileItem>& item);
    bool separateDepItemToDomainIdentifier(const std::shared_ptr<DepFileItem>& item,
                                           const DomainIdentifierPtr& domainIdentifier);
    void separateDepItemAsSystem(const std::shared_ptr<DepFileItem>& item);
    static bool isSystemDepItem(const std::shared_ptr<DepFileItem>& item);
    static bool isCanAddDepItem(const std::shared_ptr<DepFileItem>& item);
    bool isCanShowAppWithInfo(const std::shared_ptr<BundleDepFileItem>& item) const;

private:
    struct Private {};

public:
    explicit DependenciesTreeSeparator(Private);

private:
    static std::shared_ptr<DependenciesTreeSeparator> create();
    void init();
    void processAppInfoAddedToTree(const std::shared_ptr<BundleDepFileItem>& item,
                                   const std::shared_ptr<BundleTreeNode>& tree);
    void findAllDependenciesAndAddItToDelegate();
    static void clearDependensiesInTree(const std::shared_ptr<BundleTreeNode>& tree);
    void addNewUserSelectedAppWithPath(const std::string& path);
    void addUserSelectedAppWithPath(const std::string& path);
    // Entries are gathered over the whole walk and handed on together, once
    // folders that hold another application's files are shared.
    struct PendingDelivery {
        DomainIdentifierPtr identifier;
        std::vector<std::shared_ptr<DepFileItem>> files;
        bool ofInstalledApplication = false;
    };
    void deliverDependencies(const std::vector<std::shared_ptr<DepFileItem>>& files,
                             const DomainIdentifierPtr& domainIdentifier, bool ofInstalledApplication = false);
    void shareFoldersHoldingOtherApplications();
    // The nodes of the installed (shown or skip-listed) applications that a
    // file or folder name names: by an identifier that begins it, or, with
    // `byNames`, exactly by a name.
    std::vector<std::shared_ptr<BundleTreeNode>> applicationNodesNamedBy(std::string_view name, bool byNames) const;
    void queueGroupStep();
    // Files no rule placed that bear a group's name become the group's.
    void giveGroupsTheFilesNamedAfterThem();
    static void runGroupStep(const std::weak_ptr<DependenciesTreeSeparator>& engine,
                             const std::shared_ptr<BundleGroupTree>& groupTree);
    void recordNotPlaced(const std::shared_ptr<DepFileItem>& item, const std::shared_ptr<DepFileItem>& parent);
    std::shared_ptr<DependenciesTreeSeparatorDelegate> delegate() const { return m_pDelegate.lock(); }

    std::atomic<bool> m_isCanBeUsed{false};
    std::shared_ptr<platform::DispatchQueue> m_pWorkQueue;
    std::shared_ptr<BundleGroupTree> m_bundleGroupTree;
    PartlyNotProcessedItems m_arrPartlyNotProcessedItems;
    DepFileItemSet m_arrFullyNotProcessedItems;
    DepFileItemSet m_arrSystemItems;
    std::vector<std::shared_ptr<FileItem>> m_arrSavedFileItems;
    std::map<std::string, std::shared_ptr<SeparatedBundleItem>> m_arrAllAddedApps;  // working queue only
    mutable std::mutex m_separatedBundlesMutex;
    std::vector<std::shared_ptr<SeparatedBundleItem>> m_separatedBundlesOfLastRun;
    mutable std::mutex m_userSelectedMutex;
    std::set<std::string> m_arrNewUserSelectedApps;
    std::set<std::string> m_arrUserSelectedApps;
    std::vector<std::shared_ptr<AppsGroupInfo>> m_createdGroups;
    std::unique_ptr<SeparatorByDomain> m_pSeparatorByDomain;
    std::unique_ptr<SeparatorByName> m_pSeparatorByName;
    std::unique_ptr<SeparatorByPlace> m_pSeparatorByPlace;
    std::weak_ptr<DependenciesTreeSeparatorDelegate> m_pDelegate;
    std::shared_ptr<AppsSearcher> m_pAppsSearcher;
    mutable std::mutex m_listenerMutex;
    std::weak_ptr<ScanningDirectoryNameListener> m_scanningDirectoryNameListener;
    bool m_cachedRemoveFilesPermanently = false;
    mutable std::mutex m_skipMutex;
    std::shared_ptr<const std::set<std::string>> m_skipUniqueIdentifiers;
    std::shared_ptr<const BundleFilePathPrefixTree> m_skipTree;
    std::shared_ptr<RootTreeNode> m_rootTreeElement;
    mutable std::mutex m_aliasesMutex;
    std::set<std::pair<std::string, int32_t>> m_brokenAliasesPathes;
    std::shared_ptr<const KnowledgeBaseSnapshot> m_knowledge;
    OpenedBundles m_openedBundles;
    std::vector<PendingDelivery> m_pendingDeliveries;  // working queue only
};
