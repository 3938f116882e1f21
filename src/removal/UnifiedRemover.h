#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <optional>
#include <vector>

#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/SheetPresenter.h"
#include "removal/UnifiedRemoveItem.h"

// Removes an ordered list of items strictly one after another: the next item
// is handed out only once the previous one has reported. Bookkeeping runs on
// the serial work queue, the items' removal on the remove queue; progress
// reaches the listener on the main queue at most once a second, with one
// forced report at the end. After the last item the failed file items go to
// the privileged retry (with the user's consent where the settings ask for
// it); then the log of removed files is ended, the items that stayed failed
// are written to the system log, the helper hears that the run is over, and
// the completion runs on the main queue.
//
// One engine serves one pass. Queued work holds the engine, so it lives
// until its completion has run even without an owner.
class UnifiedRemover : public UnifiedRemoveItemListener,
                       public UnifiedRemovedInfoCheckListener,
                       public std::enable_shared_from_this<UnifiedRemover> {
public:
    using Items = std::vector<std::shared_ptr<UnifiedRemoveItem>>;

    // initWithPermanentlyFlag: — YES deletes files, NO moves them to the Trash.
    static std::shared_ptr<UnifiedRemover> initWithPermanentlyFlag(bool permanently);

    // The window that hosts the consent sheet.
    void setWindowForFinderAlert(platform::WindowHandle window);

    // Starts the run; only the first call with a list counts.
    void removeItemsWithListenerCompletion(std::optional<Items> items,
                                           std::weak_ptr<UnifiedRemoverProgressListener> progressListener,
                                           std::function<void()> completion);
    // No further item is handed out; the run still finishes and completes.
    void stop();
    // Hears of each item the run removed, at once, on whichever queue its
    // report came; set before the run starts.
    void setRemovedItemObserver(std::function<void(const std::shared_ptr<UnifiedRemoveItem>&)> observer);
    // Test hook of the interruption tests, armed only by calls (the tests'
    // variant of brisqo-remove): the process ends with SIGKILL where the
    // pass of the items that follow an application's removal would start,
    // once the bundles are gone and before any list changes.
    static void setKillBeforeFollowersPassForTesting(bool kill);

    // Nothing until the run has finished; then the items that stayed failed.
    std::optional<UnifiedRemoveErrorInfos> getNotRemovedInfo() const;
    // The items that were already gone when the run came to them (another
    // run took them first): removed, but not by this run.
    std::vector<std::shared_ptr<UnifiedRemoveItem>> getFoundGoneItems() const;

    bool isNeedRemoveToTrash() const override { return !m_removePermanently; }
    void onUnifiedItemRemoveCompletedWithError(const std::shared_ptr<UnifiedRemoveItem>& item, bool success,
                                               const std::optional<platform::Error>& error) override;
    void onUnifiedItemFoundAlreadyGone(const std::shared_ptr<UnifiedRemoveItem>& item) override;
    void askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(
        bool onlyApps, std::function<void(bool)> completion) override;
    void onUnifiedRemoveErrorInfosWasResolvedAndRemoved(const UnifiedRemoveErrorInfos& infos) override;

    // The console line of an item that stayed failed.
    static std::string systemLogLine(const std::string& path, const platform::Error& error);

    explicit UnifiedRemover(bool permanently);

private:
    struct Report {
        std::shared_ptr<UnifiedRemoveItem> item;
        bool success = false;
        std::optional<platform::Error> error;
    };
    void removeNextItem();
    // Remove queue: hands out the pass's next items one after another, each
    // once the one before has reported, until the batch holds 32 items or is
    // a quarter of a second old (one item at a time in the followers' pass).
    void runBatch();
    // Work queue: the bookkeeping of a batch's reports, in their order.
    void finishBatch();
    std::shared_ptr<platform::DispatchQueue> getCurrentRemoveQueue();
    void removeUnifiedItem(const std::shared_ptr<UnifiedRemoveItem>& item);
    bool isNeedUpdateListener() const;
    void updateListenerForced(bool forced);
    void doPostRemoveTasks();
    // Why an item that follows an application's removal stays: that
    // application's bundle, an item of this run, is still installed.
    std::optional<platform::Error> reasonToKeepFollower(const std::shared_ptr<UnifiedRemoveItem>& item) const;
    void startFollowersPassOrFinish();
    void removedProcessFinished();
    void onRemoveAllItemsFinished();

    // Work queue only, past the start.
    std::optional<Items> m_arrItemsForRemove;
    int32_t m_nCurrentRemoveItemIndex = -1;
    std::shared_ptr<platform::DispatchQueue> m_pWorkingQueue;
    int32_t m_nCurrentRemoveQueue = 0;
    int32_t m_nCountOfRemoveQueues = 1;
    std::shared_ptr<platform::DispatchQueue> m_pRemoveQueue1;
    int32_t m_nCountOfRemoveQueuesThatFinishWork = 0;
    std::atomic<bool> m_bRemoveFinished{false};
    std::atomic<bool> m_bRemoveCanceled{false};
    const bool m_removePermanently;
    platform::TimePoint m_pLastListenerUpdateDate{};
    bool isAllItemsProcessed = false;
    // The items that follow an application's removal go in a second pass,
    // once every bundle of the run (and its privileged retry) is done with.
    Items m_followers;
    bool m_inFollowersPass = false;
    std::set<std::string> m_runFilePaths;
    std::function<void(const std::shared_ptr<UnifiedRemoveItem>&)> m_removedItemObserver;

    // The handing out of items, shared by the remove queue and whichever
    // queue an item reports on.
    std::mutex m_batchMutex;  // the fields below, and the index past the start
    // The item handed out and not yet reported: a second report of an item
    // must not hand out two items at once.
    std::shared_ptr<UnifiedRemoveItem> m_pendingItem;
    bool m_hasPendingItem = false;
    // The batch's runner is inside an item's removal: a report now is
    // picked up by it, a later one starts the runner again.
    bool m_runnerInside = false;
    std::vector<Report> m_reports;
    std::chrono::steady_clock::time_point m_batchStart;

    mutable std::mutex m_mutex;  // the fields below
    std::vector<std::shared_ptr<UnifiedRemoveErrorInfo>> notRemovedInfo;
    std::vector<std::shared_ptr<UnifiedRemoveItem>> removedItems;
    std::vector<std::shared_ptr<UnifiedRemoveItem>> foundGoneItems;
    std::function<void()> removeCompletion;
    std::weak_ptr<UnifiedRemoverProgressListener> progressListener;
    platform::WindowHandle windowForFinderAlert;
};

// Stands for one item made of several parts (a browser extension and its
// files): starts every part at once and reports for the target item once,
// failure with the first failing part's error, or success when every part
// succeeded. With no parts it reports success at once.
class UnifiedMultiItemRemover : public UnifiedRemoveItemListener,
                                public std::enable_shared_from_this<UnifiedMultiItemRemover> {
public:
    // initWithTargetListener:targetRemoveItem:andItemsToBeRemoved:
    static std::shared_ptr<UnifiedMultiItemRemover> initWithTargetListenerTargetRemoveItemAndItemsToBeRemoved(
        std::shared_ptr<UnifiedRemoveItemListener> targetListener, std::shared_ptr<UnifiedRemoveItem> removeItem,
        std::vector<std::shared_ptr<UnifiedRemoveItem>> itemsToBeRemoved);

    bool isNeedRemoveToTrash() const override;
    void onUnifiedItemRemoveCompletedWithError(const std::shared_ptr<UnifiedRemoveItem>& item, bool success,
                                               const std::optional<platform::Error>& error) override;
    bool wasCalled() const;

    UnifiedMultiItemRemover(std::shared_ptr<UnifiedRemoveItemListener> targetListener,
                            std::shared_ptr<UnifiedRemoveItem> removeItem,
                            std::vector<std::shared_ptr<UnifiedRemoveItem>> itemsToBeRemoved);

private:
    void start();

    std::shared_ptr<UnifiedRemoveItemListener> targetListener;
    std::shared_ptr<UnifiedRemoveItem> removeItem;
    std::vector<std::shared_ptr<UnifiedRemoveItem>> itemsToBeRemoved;
    mutable std::mutex m_mutex;
    bool m_wasCalled = false;
    int64_t countOfItemsToBeRemoved = 0;
};
