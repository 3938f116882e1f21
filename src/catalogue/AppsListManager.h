#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "leftovers/AppsContainer.h"

class AddAppsOperation;
class AppsList;
class AppsListManager;
class AppsSearch;
class SelectionMemory;

// Asked whether a scan may start (the main window controller answers NO
// while the removal review is shown).
class AppsListManagerDelegate {
public:
    virtual ~AppsListManagerDelegate() = default;
    virtual bool isPossibleToStartScanForAppsListManager(AppsListManager& manager) = 0;
};

// The process-wide owner of the application lists: the applications list,
// the leftovers list (the remains the user sees) and the list of remains the
// user put on the skip list, which is never shown on its own. It drives every
// scan: a full scan or a partial rescan empties the lists, lets the search
// refill them, and ends with sizes, the saved selection restored and
// "ScanFinishedNotification". Model changes that other subsystems request
// while a scan runs (or before the first one was prepared) are retried every
// second until the manager is ready.
//
// Main thread only, unless an operation says otherwise.
class AppsListManager {
public:
    static AppsListManager& GetInstance();
    // A fresh manager with empty lists (tests). Retries scheduled by the old
    // manager do nothing.
    static void resetForTesting();
    ~AppsListManager();

    // --- Lists and look-ups
    const std::shared_ptr<AppsList>& getList() const { return m_pAppsList; }
    const std::shared_ptr<AppsList>& getLeftovers() const { return m_pLeftoversList; }
    const std::shared_ptr<AppsList>& getSkipLeftoversList() const { return m_pSkippedLeftoversList; }
    // The applications list and the leftovers list, in that order.
    const std::vector<std::shared_ptr<AppsList>>& getAllLists() const { return allLists; }
    // The entry of the first list of getAllLists that has one.
    AppsContainerPtr appByIdentifier(const DomainIdentifierPtr& identifier) const;
    // The entry that lists the bundle at the path: a plain entry before a
    // member shown inside a group, before a group entry.
    AppsContainerPtr findAppItemByAppPath(const std::string& path) const;
    bool isVisibleApp(const AppsContainerPtr& appItem) const;
    bool isVisibleLeftover(const AppsContainerPtr& appItem) const;
    std::vector<AppsContainerPtr> findAppItemsFullyInTrash() const;
    std::vector<AppsContainerPtr> appsRelatedForDomainIdenfier(const DomainIdentifierPtr& identifier) const;
    // The entries of the packages directly inside the folder.
    std::vector<AppsContainerPtr> appsInFolder(const std::string& folder) const;

    // --- Scan
    bool isScanning() const { return m_bIsScanning.load(); }
    // Marks the span of a scan (the scan itself, and tests of the model).
    void setIsScanning(bool scanning) { m_bIsScanning = scanning; }
    bool isCanPerformActions() const { return m_bIsCanPerformActions; }
    bool isPossibleToRescan();
    void rescan();
    // rescan, or one more full scan after the current one.
    void rescanForced();
    // A partial rescan that adds the applications at the paths; the
    // completion runs at its end. Dropped (completion never called) while a
    // scan runs.
    void refindDependenciesIncludingAppsWithCompletion(const std::vector<std::string>& paths,
                                                       std::function<void()> completion);
    void prepareForScan();
    // The search has ended. Any thread.
    void onFoundAppsAndDependencies();
    void onFinishScanning();
    void startCalculateSizes();

    void setDelegate(const std::shared_ptr<AppsListManagerDelegate>& delegate) { m_delegate = delegate; }

    // --- Model changes other subsystems request; they wait while a scan runs.
    void removeFromModelAppItem(const AppsContainerPtr& appItem);
    void removeFromModelBundleWithPathAfterAddToSkipList(const std::string& path);
    void restoreFromSkipListLeftoverWithIdentifier(const DomainIdentifierPtr& identifier);
    void performAddAppsOperation() { performAddAppsOperationWithCompletion(nullptr); }
    void performAddAppsOperationWithCompletion(std::function<void()> completion);
    // The pending operation, made when there is none.
    AddAppsOperation& getAddAppsOpertion();

    // --- Unguarded model changes
    // The entry's own list removes it at once.
    void forceRemoveFromModelAppItem(const AppsContainerPtr& appItem);
    // Out of its list and into the given one (none: only out); a group the
    // entry was shown in follows its members.
    void moveAppItemToList(const AppsContainerPtr& appItem, const std::shared_ptr<AppsList>& list);

    const std::shared_ptr<AppsSearch>& search() const { return m_pSearch; }
    // Seconds between two tries of a model change that has to wait.
    static constexpr double kRetryInterval = 1.0;

private:
    AppsListManager();
    class SearchListener;

    // The end of a search: the extension search, the newest items and
    // onFinishScanning, each step on the main queue, while the manager lives.
    static void continueAfterSearch(const std::weak_ptr<SearchListener>& alive);
    bool isAllowedToPerformActions() const { return m_bIsCanPerformActions && !m_bIsScanning; }
    // Runs the operation on this manager one retry interval from now, unless
    // the manager is gone by then.
    void retryLater(std::function<void(AppsListManager&)> operation);

    std::shared_ptr<AppsList> m_pAppsList;
    std::shared_ptr<AppsList> m_pLeftoversList;
    std::shared_ptr<AppsList> m_pSkippedLeftoversList;
    std::shared_ptr<AppsSearch> m_pSearch;
    std::atomic<bool> m_bIsScanning{false};
    bool m_bIsCanPerformActions = false;
    bool m_bNeedRescanAfterScanCompleted = false;
    std::unique_ptr<AddAppsOperation> m_pAddAppsOperation;
    std::unique_ptr<SelectionMemory> m_pSavedSelection;
    std::function<void()> m_pScanCompletion;
    std::weak_ptr<AppsListManagerDelegate> m_delegate;
    std::vector<std::shared_ptr<AppsList>> allLists;
    // The manager as the search's listener; it also tells retries whether
    // this manager still exists.
    std::shared_ptr<SearchListener> m_pSearchListener;
};
