/*
 * Owns the applications, leftovers and skipped leftovers lists and drives the scan that fills
 * them. A rescan or refind clears the lists, refreshes groups and runs the search; then, one
 * main-queue hop at a time, it searches extensions, updates the content tracker and finishes by
 * measuring sizes, restoring a saved selection and running a stored completion. Every queued step
 * first checks through a weak pointer that this manager's search listener is still alive, so once
 * a manager is replaced its pending steps stop instead of reaching the new one. Guarded changes
 * are retried on a timer while actions are not allowed, and look-ups search only the applications
 * and leftovers lists.
 */
#include "catalogue/AppsListManager.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "catalogue/AddAppsOperation.h"
#include "catalogue/AppsGroupItem.h"
#include "catalogue/AppsList.h"
#include "catalogue/AppsSearch.h"
#include "catalogue/ScanServices.h"
#include "catalogue/SelectionMemory.h"
#include "foundation/AppNotification.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/AppReport.h"
#include "leftovers/AppsListsAccess.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/DependenciesTreeSeparator.h"
#include "leftovers/SizeCalculation.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/ListedFolders.h"
#include "platform/Root.h"
#include "settings/DiskAccessRestoreManager.h"

namespace {
std::unique_ptr<AppsListManager>& instanceSlot() {
    static auto* instance = new std::unique_ptr<AppsListManager>;  // lives for the process: background queues use it until the end
    return *instance;
}

// The lists as the leftovers model reaches them: always the current manager's.
class ManagerListsAccess final : public AppsListsAccess {
public:
    bool isScanning() const override { return AppsListManager::GetInstance().isScanning(); }
    std::shared_ptr<AppsList> applicationsList() const override { return AppsListManager::GetInstance().getList(); }
    std::shared_ptr<AppsList> leftoversList() const override { return AppsListManager::GetInstance().getLeftovers(); }
    void iterateAllItemsOfList(const std::shared_ptr<AppsList>& list, const EntryAction& action) const override {
        if (list) list->iterateAllItemsWithAction(action);
    }
    int64_t countOfApps(const std::shared_ptr<AppsList>& list) const override { return list ? list->countOfApps() : 0; }
    // Only group entries report members. Any other entry gives nullopt, which tells "not a group"
    // apart from a group with no children.
    std::optional<std::vector<AppsContainerPtr>> groupMembers(const AppsContainerPtr& entry) const override {
        if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(entry)) return group->childrenCopy();
        return std::nullopt;
    }
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr& identifier) const override {
        return AppsListManager::GetInstance().appByIdentifier(identifier);
    }
    AppsContainerPtr addGroupWithInfo(const std::shared_ptr<AppsList>& list,
                                      const std::shared_ptr<AppsGroupInfo>& info) override {
        return list ? list->addGroupWithInfo(info) : nullptr;
    }
    void forceRemoveFromModelAppItem(const AppsContainerPtr& entry) override {
        AppsListManager::GetInstance().forceRemoveFromModelAppItem(entry);
    }
};
}  // namespace

// The manager as the search's listener. It may be told on any thread, and
// only ever reaches its manager on the main queue, while the manager lives.
class AppsListManager::SearchListener final : public AppsSearchListener,
                                             public std::enable_shared_from_this<SearchListener> {
public:
    void onFoundAppsAndDependencies() override { AppsListManager::continueAfterSearch(weak_from_this()); }
};

AppsListManager& AppsListManager::GetInstance() {
    static std::once_flag once;
    std::call_once(once, [] {
        // The once step fills the slot only if it is empty, so it never overwrites a manager that
        // is already there.
        if (!instanceSlot()) instanceSlot().reset(new AppsListManager());
    });
    return *instanceSlot();
}

void AppsListManager::resetForTesting() {
    // Calling GetInstance first spends the once flag before the slot is replaced. Resetting the
    // slot destroys the old manager and its search listener, so that manager's queued steps and
    // retries find the listener gone and stop.
    GetInstance();
    instanceSlot().reset(new AppsListManager());
}

AppsListManager::AppsListManager()
    : m_pAppsList(AppsList::initWithType(1)),
      m_pLeftoversList(AppsList::initWithType(2)),
      m_pSkippedLeftoversList(AppsList::initWithType(0)),
      m_pSearch(AppsSearch::create()),
      allLists{m_pAppsList, m_pLeftoversList},
      m_pSearchListener(std::make_shared<SearchListener>()) {
    // One static access object serves every manager. Each of its calls looks up the current
    // instance, so installing it again after a reset still reaches the new lists.
    static ManagerListsAccess access;
    AppsListsAccess::install(access);
}

AppsListManager::~AppsListManager() = default;

// --- Look-ups

AppsContainerPtr AppsListManager::appByIdentifier(const DomainIdentifierPtr& identifier) const {
    for (const auto& list : allLists)
        if (auto entry = list->getAppWithIdentifier(identifier)) return entry;
    return nullptr;
}

AppsContainerPtr AppsListManager::findAppItemByAppPath(const std::string& path) const {
    auto item = AppDependencyItemGenerator::GetInstance().getCachedItemByPath(path);
    if (!item) return nullptr;
    std::set<AppsContainerPtr> entries;
    item->addAppItemsToSet(entries);
    AppsContainerPtr best;
    // Ranks are 0 for a root entry that is not a group, 1 for a child and 2 for a group, so lower
    // is preferred. For example, when a group and one of its children both hold the path, the
    // child is returned. Among equal ranks the first entry in set order wins.
    int bestRank = 3;
    for (const auto& entry : entries) {
        if (!entry) continue;
        int rank = entry->isGroupContainer() ? 2 : entry->parent() ? 1 : 0;
        if (rank < bestRank) {
            best = entry;
            bestRank = rank;
        }
    }
    return best;
}

bool AppsListManager::isVisibleApp(const AppsContainerPtr& appItem) const {
    // Pointing at the applications list is not enough: the entry must also still be held in that
    // list's store.
    return appItem && appItem->getList() == m_pAppsList && m_pAppsList->isContainsAppItem(appItem);
}

bool AppsListManager::isVisibleLeftover(const AppsContainerPtr& appItem) const {
    return appItem && appItem->getList() == m_pLeftoversList && m_pLeftoversList->isContainsAppItem(appItem);
}

std::vector<AppsContainerPtr> AppsListManager::findAppItemsFullyInTrash() const {
    std::vector<AppsContainerPtr> result;
    m_pAppsList->iterateAllItemsWithAction([&](const AppsContainerPtr& appItem, bool&) {
        auto container = appItem ? appItem->dependenciesContainer() : nullptr;
        if (container && container->isAllBinariesInTrash()) result.push_back(appItem);
    });
    return result;
}

std::vector<AppsContainerPtr> AppsListManager::appsRelatedForDomainIdenfier(const DomainIdentifierPtr& identifier) const {
    std::vector<AppsContainerPtr> result;
    // The seen set makes sure an entry met both at top level and as a group child is checked and
    // added only once.
    std::set<AppsContainerPtr> seen;
    auto consider = [&](const AppsContainerPtr& appItem) {
        if (appItem && seen.insert(appItem).second && appItem->relatedToDomainIdentifier(identifier))
            result.push_back(appItem);
    };
    for (const auto& list : allLists) {
        list->iterateAllItemsWithAction([&](const AppsContainerPtr& appItem, bool&) {
            consider(appItem);
            if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(appItem))
                for (const auto& child : group->childrenCopy()) consider(child);
        });
    }
    return result;
}

std::vector<AppsContainerPtr> AppsListManager::appsInFolder(const std::string& folder) const {
    std::vector<AppsContainerPtr> result;
    auto names = platform::contentsOfDirectory(folder);
    // If the folder cannot be listed, the result is empty.
    if (!names) return result;
    for (const auto& name : *names) {
        std::string path = platform::appendPathComponent(folder, name);
        if (!platform::isPackage(path)) continue;
        auto appItem = findAppItemByAppPath(path);
        // Several packages may resolve to the same entry, for example members of one group, so
        // duplicates are skipped.
        if (appItem && std::find(result.begin(), result.end(), appItem) == result.end()) result.push_back(appItem);
    }
    return result;
}

// --- Scan

bool AppsListManager::isPossibleToRescan() {
    if (isScanning()) return false;
    auto delegate = m_delegate.lock();
    // With no delegate, rescanning is allowed whenever no scan is running.
    return !delegate || delegate->isPossibleToStartScanForAppsListManager(*this);
}

void AppsListManager::rescan() {
    if (!isPossibleToRescan()) return;
    // A full scan serves every forced request made before it.
    m_bNeedRescanAfterScanCompleted = false;
    auto& report = AppReport::shared();
    report.clearStatusHistory();
    report.updateStatus("Start scan all items...");
    m_bIsScanning = true;
    DiskAccessRestoreManager::GetInstance().updateIsUserFolderAccessibleCachedValue();
    // Size calculations still running belong to entries that prepareForScan is about to clear.
    SizeCalculation::GetInstance().cancelAllCalculations();
    // The scan's file search lists the whole tree: what it reads is kept for
    // the sizes measured after the scan, until they are all measured.
    platform::ListedFolders::startKeeping();
    AppDependencyItemGenerator::GetInstance().clearCache();
    prepareForScan();
    auto search = m_pSearch;
    std::weak_ptr<SearchListener> listener = m_pSearchListener;
    // The search starts only after the group refresh completes, and only if this manager's
    // listener is still alive. The pending refresh holds the listener weakly, so it keeps nothing
    // alive.
    ScanServices::extManager()->refreshGroupsWithCompletion([search, listener] {
        if (auto l = listener.lock()) search->findAppsDependenciesWithListener(l);
    });
}

void AppsListManager::rescanForced() {
    // During a scan the request is only recorded; onFinishScanning starts the rescan once the
    // current scan ends.
    if (isScanning())
        m_bNeedRescanAfterScanCompleted = true;
    else
        rescan();
}

void AppsListManager::refindDependenciesIncludingAppsWithCompletion(const std::vector<std::string>& paths,
                                                                    std::function<void()> completion) {
    // While a scan runs, the call is dropped and the completion is never run.
    if (isScanning()) return;
    auto& report = AppReport::shared();
    report.clearStatusHistory();
    report.updateStatus("Refind dependencies including apps...");
    // The selection of both lists is saved before prepareForScan clears them, and onFinishScanning
    // applies it again.
    m_pSavedSelection = std::make_unique<SelectionMemory>();
    m_pSavedSelection->saveSelectionOfList(m_pAppsList);
    m_pSavedSelection->saveSelectionOfList(m_pLeftoversList);
    AppDependencyItemGenerator::GetInstance().clearCache();
    // What changed since the last scan is read afresh: nothing of its
    // listings is used any more.
    platform::ListedFolders::stopKeeping();
    prepareForScan();
    // The completion is stored and run once, in onFinishScanning.
    m_pScanCompletion = std::move(completion);
    auto search = m_pSearch;
    std::weak_ptr<SearchListener> listener = m_pSearchListener;
    ScanServices::extManager()->refreshGroupsWithCompletion([search, listener, paths] {
        if (auto l = listener.lock()) search->refindAppsDependenciesWithListenerIncludingApps(l, paths);
    });
}

void AppsListManager::prepareForScan() {
    m_bIsScanning = true;
    const auto& access = DiskAccessRestoreManager::GetInstance();
    // Whether actions can be performed is computed once per scan from both folder-access values.
    m_bIsCanPerformActions = access.isApplicationsFolderAccessible() && access.isUserFolderAccessibleCachedValue();
    // Observers still see the entries of the last scan.
    AppNotification::CreatePrepareForRescanNotification();
    // All three lists are emptied, including skipped leftovers.
    m_pAppsList->removeAllAppsFromModel();
    m_pLeftoversList->removeAllAppsFromModel();
    m_pSkippedLeftoversList->removeAllAppsFromModel();
    ScanServices::contentTracker()->resetInfo();
    ScanServices::extManager()->prepareForFutureRefresh();
    ScanServices::removalSummary()->markAsChanged();
    // Only a separator that already exists is marked; none is created here.
    if (auto engine = DependenciesTreeSeparator::existingInstance()) engine->markAsCannotBeUsed();
}

// Forwards using the manager's own listener, so the same liveness checks apply.
void AppsListManager::onFoundAppsAndDependencies() { continueAfterSearch(m_pSearchListener); }

void AppsListManager::continueAfterSearch(const std::weak_ptr<SearchListener>& alive) {
    platform::mainQueue().async([alive] {
        if (!alive.lock()) return;
        AppReport::shared().updateStatus("Start search extensions...");
        // Each later stage starts from a completion and hops back to the main queue, where it
        // checks the listener again before going on. The status update just below runs before that
        // hop and without a check.
        ScanServices::extManager()->searchDependenciesWithCompletion([alive] {
            AppReport::shared().updateStatus("End search extensions...");
            platform::mainQueue().async([alive] {
                if (!alive.lock()) return;
                ScanServices::contentTracker()->updateInfoWithCompletion([alive] {
                    platform::mainQueue().async([alive] {
                        if (alive.lock()) GetInstance().onFinishScanning();
                    });
                });
            });
        });
    });
}

void AppsListManager::onFinishScanning() {
    std::weak_ptr<SearchListener> alive = m_pSearchListener;
    // One more main-queue hop, so finishing runs after work that is already queued.
    platform::mainQueue().async([alive] {
        if (!alive.lock()) return;
        auto& self = GetInstance();
        // Sizes are measured only when the cached user-folder access is true. Otherwise the kept
        // listings are released at once, since nothing would read them.
        if (DiskAccessRestoreManager::GetInstance().isUserFolderAccessibleCachedValue()) self.startCalculateSizes();
        else platform::ListedFolders::stopKeeping();  // nothing is measured: the listings go
        // Moving the selection out leaves the member empty, so a later scan does not apply it
        // again.
        if (auto selection = std::move(self.m_pSavedSelection)) {
            selection->applySelectionToList(self.m_pAppsList);
            selection->applySelectionToList(self.m_pLeftoversList);
        }
        auto completion = std::move(self.m_pScanCompletion);
        self.m_pScanCompletion = nullptr;
        // The completion is taken out and scanning is cleared before the completion runs, so the
        // completion may itself start another scan.
        self.m_bIsScanning = false;
        if (completion) completion();
        AppReport::shared().updateStatus("Scan is finished.");
        AppNotification::CreateScanFinishedNotification();
        // rescan clears this flag when it starts. If rescan refuses, because a scan is running or
        // the delegate declines, the flag stays set for the next finish.
        if (self.m_bNeedRescanAfterScanCompleted) {
            // The completion or an observer may have started a partial
            // rescan already: the request then waits for the end of that one.
            self.rescan();
        } else {
            // Collected installed apps are sent only when no forced rescan is pending.
            auto engine = DependenciesTreeSeparator::existingInstance();
            ScanServices::promotions()->fillAndSendCollectedInstalledApps(
                engine ? engine->allSeparatedBundles() : std::vector<std::shared_ptr<SeparatedBundleItem>>{});
        }
    });
}

void AppsListManager::startCalculateSizes() {
    // Only the applications and leftovers lists are measured; skipped leftovers are not.
    SizeCalculation::GetInstance().calculateSizeOfAppsInList(m_pAppsList);
    SizeCalculation::GetInstance().calculateSizeOfAppsInList(m_pLeftoversList);
}

// --- Guarded model changes

void AppsListManager::retryLater(std::function<void(AppsListManager&)> operation) {
    std::weak_ptr<SearchListener> alive = m_pSearchListener;
    // The retry calls GetInstance when it runs, so it reaches the current manager. It runs only if
    // this manager's listener is still alive, and the retried call may schedule yet another retry
    // if actions are still not allowed.
    platform::mainQueue().after(kRetryInterval, [alive, operation = std::move(operation)] {
        if (alive.lock()) operation(GetInstance());
    });
}

void AppsListManager::removeFromModelAppItem(const AppsContainerPtr& appItem) {
    // The guard comes before the null check, so even a null entry is retried until actions are
    // allowed.
    if (!isAllowedToPerformActions()) {
        retryLater([appItem](AppsListManager& manager) { manager.removeFromModelAppItem(appItem); });
        return;
    }
    if (!appItem) return;
    auto list = appItem->getList();
    if (!list) return;
    // An application entry is dropped, while a leftover moves to the skipped list. An entry held
    // by the skipped list is left as it is.
    if (list == m_pAppsList)
        m_pAppsList->removeFromModelAppItem(appItem);
    else if (list == m_pLeftoversList)
        moveAppItemToList(appItem, m_pSkippedLeftoversList);
}

void AppsListManager::removeFromModelBundleWithPathAfterAddToSkipList(const std::string& path) {
    if (!isAllowedToPerformActions()) {
        retryLater([path](AppsListManager& manager) { manager.removeFromModelBundleWithPathAfterAddToSkipList(path); });
        return;
    }
    auto item = AppDependencyItemGenerator::GetInstance().getCachedItemByPath(path);
    // Only a cached item for the path that is a bundle dependency is handled; any other path does
    // nothing.
    if (!item || !item->getDepFileItem() || !item->getDepFileItem()->isBundleDepItem()) return;
    std::set<AppsContainerPtr> entries;
    item->addAppItemsToSet(entries);
    std::set<std::shared_ptr<AppDependencyGroup>> groups;
    item->addAppDepGroupsToSet(groups);
    for (const auto& group : groups) {
        auto list = group ? group->getGroupDependenciesList() : nullptr;
        auto container = list ? list->container() : nullptr;
        // Each owning entry is marked as having an element in the skip list, and the item is then
        // removed from that group.
        if (auto entry = container ? container->getAppItem() : nullptr) entry->markThatHasElementInSkipList();
        if (group) group->removeDependencyItem(item);
    }
    for (const auto& entry : entries)
        if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(entry)) group->addSkipPath(path);
}

void AppsListManager::restoreFromSkipListLeftoverWithIdentifier(const DomainIdentifierPtr& identifier) {
    if (!isAllowedToPerformActions()) {
        retryLater([identifier](AppsListManager& manager) { manager.restoreFromSkipListLeftoverWithIdentifier(identifier); });
        return;
    }
    // Sizes are recalculated even when no skipped entry has the identifier.
    if (auto entry = m_pSkippedLeftoversList->getAppWithIdentifier(identifier)) moveAppItemToList(entry, m_pLeftoversList);
    SizeCalculation::GetInstance().startCalculate();
}

void AppsListManager::performAddAppsOperationWithCompletion(std::function<void()> completion) {
    if (!isAllowedToPerformActions()) {
        retryLater([completion](AppsListManager& manager) { manager.performAddAppsOperationWithCompletion(completion); });
        return;
    }
    // With no pending operation, the completion is not called.
    if (!m_pAddAppsOperation) return;
    // The member is empty while the operation runs, so a getAddAppsOpertion call during or after
    // it creates a fresh operation.
    auto operation = std::move(m_pAddAppsOperation);
    operation->performForManagerWithCompletion(*this, std::move(completion));
}

AddAppsOperation& AppsListManager::getAddAppsOpertion() {
    // The operation is created on first use and collects work until
    // performAddAppsOperationWithCompletion takes it.
    if (!m_pAddAppsOperation) m_pAddAppsOperation = std::make_unique<AddAppsOperation>();
    return *m_pAddAppsOperation;
}

// --- Unguarded model changes

void AppsListManager::forceRemoveFromModelAppItem(const AppsContainerPtr& appItem) {
    if (!appItem) return;
    // There is no action guard here; the entry is removed from whichever list holds it, the
    // skipped list included.
    if (auto list = appItem->getList()) list->removeFromModelAppItem(appItem);
}

void AppsListManager::moveAppItemToList(const AppsContainerPtr& appItem, const std::shared_ptr<AppsList>& list) {
    if (!appItem) return;
    // The parent is read before the removal. After the entry has moved, a group parent is asked to
    // move to its preferred list.
    auto parent = appItem->parent();
    if (auto current = appItem->getList()) current->removeFromModelAppItem(appItem);
    if (list) list->addAppItem(appItem);
    if (auto group = std::dynamic_pointer_cast<AppsGroupItem>(parent)) group->moveToPreferedList();
}
