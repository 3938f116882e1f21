#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "leftovers/AppReport.h"

class SeparatedBundleItem;

// What a scan asks of the subsystems built on top of the application
// catalogue: the extension manager, the newest-items tracking, the removal
// summary and the promotions. Each of them installs its implementation here
// when it is made; until then the defaults below stand in, behaving as those
// subsystems do with nothing to do (no extension groups, no trackers).
// Completions may be called on any thread; the scan queues its next step to
// the main queue itself.

// The extension manager's share of a scan.
class ExtManagerScanService {
public:
    virtual ~ExtManagerScanService() = default;
    // Passed on to the extension groups before the lists are refilled.
    virtual void prepareForFutureRefresh() {}
    // Refreshes the extension groups one after the other, then calls the block.
    virtual void refreshGroupsWithCompletion(std::function<void()> completion) {
        AppReport::shared().updateStatus("Start refresh extensions...");
        AppReport::shared().updateStatus("End refresh extensions...");
        if (completion) completion();
    }
    // Searches the dependencies of the extension groups, then calls the block.
    virtual void searchDependenciesWithCompletion(std::function<void()> completion) {
        if (completion) completion();
    }
};

// The newest-items tracking's share of a scan.
class ContentTrackerScanService {
public:
    virtual ~ContentTrackerScanService() = default;
    // Every tracker forgets what it collected.
    virtual void resetInfo() {}
    // The trackers mark the newest entries one after the other, then the block runs.
    virtual void updateInfoWithCompletion(std::function<void()> completion) {
        if (completion) completion();
    }
};

// The summary of the selection for removal.
class RemovalSummaryScanService {
public:
    virtual ~RemovalSummaryScanService() = default;
    // The totals are recalculated the next time they are read.
    virtual void markAsChanged() {}
};

// The promotions' share of a scan.
class PromotionsScanService {
public:
    virtual ~PromotionsScanService() = default;
    // Main thread: the product-catalogue window may show itself.
    virtual void pleaseShowWindowIfNeedAutomatically() {}
    // Hands the installed applications to the usage report, which sends it
    // only when the user allowed anonymous data. Returns at once.
    virtual void fillAndSendCollectedInstalledApps(const std::vector<std::shared_ptr<SeparatedBundleItem>>&) {}
};

// The installed services; never null (the defaults when none is installed).
class ScanServices {
public:
    static std::shared_ptr<ExtManagerScanService> extManager() { return get(state().extManager); }
    static void setExtManager(std::shared_ptr<ExtManagerScanService> s) { set(state().extManager, std::move(s)); }
    static std::shared_ptr<ContentTrackerScanService> contentTracker() { return get(state().contentTracker); }
    static void setContentTracker(std::shared_ptr<ContentTrackerScanService> s) {
        set(state().contentTracker, std::move(s));
    }
    static std::shared_ptr<RemovalSummaryScanService> removalSummary() { return get(state().removalSummary); }
    static void setRemovalSummary(std::shared_ptr<RemovalSummaryScanService> s) {
        set(state().removalSummary, std::move(s));
    }
    static std::shared_ptr<PromotionsScanService> promotions() { return get(state().promotions); }
    static void setPromotions(std::shared_ptr<PromotionsScanService> s) { set(state().promotions, std::move(s)); }

private:
    struct State {
        std::mutex mutex;
        std::shared_ptr<ExtManagerScanService> extManager;
        std::shared_ptr<ContentTrackerScanService> contentTracker;
        std::shared_ptr<RemovalSummaryScanService> removalSummary;
        std::shared_ptr<PromotionsScanService> promotions;
    };
    static State& state() {
        static State s;
        return s;
    }
    template <class T>
    static std::shared_ptr<T> get(std::shared_ptr<T>& slot) {
        std::lock_guard lock(state().mutex);
        if (!slot) slot = std::make_shared<T>();
        return slot;
    }
    template <class T>
    static void set(std::shared_ptr<T>& slot, std::shared_ptr<T> value) {
        std::lock_guard lock(state().mutex);
        slot = std::move(value);
    }
};
