#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "leftovers/SizeCalculationTask.h"
#include "platform/Dispatch.h"

class AppDependencyItem;
class AppsContainer;
class AppsList;
class DepFileItem;

// The process-wide scheduler that measures the found files of the registered
// application lists in the background: at most four files at a time, the files
// put first (the application on screen) before any other, otherwise one
// application's unsized files at a time, and sizes the application search
// already knows taken from a cache. Results reach the files' data records and
// from there every list that shows them.
//
// Main thread only; the measuring runs on the concurrent "Size Calculation Queue".
class SizeCalculation : public SizeCalculationTaskDelegate, public std::enable_shared_from_this<SizeCalculation> {
public:
    static constexpr int32_t kMaxItemsInCalculation = 4;
    // Entries measured at once on the main queue in one turn of it, at most
    // (give or take one folder).
    static constexpr size_t kMaxEntriesMeasuredPerTurn = 8192;

    static SizeCalculation& GetInstance();

    void calculateSizeOfAppsInList(const std::shared_ptr<AppsList>& list);
    void startCalculate() { calculateNextItem(); }
    // Put unsized files first; the caller follows with startCalculate.
    void calculateWithHighPrioritySizeOfAppItem(const std::shared_ptr<AppsContainer>& appItem);
    void calculateWithHighPrioritySizeOfAppDependencyItem(const std::shared_ptr<AppDependencyItem>& item);
    // Cancels the running tasks and forgets the priority files.
    void clearPriorityItems();
    // Cancels the running tasks and forgets every file and list (the cache stays).
    void cancelAllCalculations();
    // Some file is being measured now: more sizes are on their way (main thread).
    bool isCalculating() const { return !m_arrItemsInCalculation.empty(); }

    void setCachedSizes(std::map<std::string, uint64_t> sizes);
    std::optional<uint64_t> getCachedSizeForPath(std::string_view path) const;

    void onSizeCalculationTaskCompleteForDepFileItemWithSize(const std::shared_ptr<SizeCalculationTask>& task,
                                                             const std::shared_ptr<DepFileItem>& depItem,
                                                             uint64_t size) override;

    // Tests measure on a queue of their own.
    void setWorkQueueForTesting(std::shared_ptr<platform::DispatchQueue> queue);

private:
    struct Private {};

public:
    explicit SizeCalculation(Private);

private:
    // A set that hands out its members in the order they came.
    class FileSet {
    public:
        bool contains(const std::shared_ptr<DepFileItem>& item) const { return m_members.count(item.get()) > 0; }
        void add(const std::shared_ptr<DepFileItem>& item);
        std::shared_ptr<DepFileItem> take();
        bool empty() const { return m_members.empty(); }
        void clear();

    private:
        std::deque<std::shared_ptr<DepFileItem>> m_order;
        std::unordered_set<const DepFileItem*> m_members;
    };

    void calculateNextItem();
    std::shared_ptr<DepFileItem> getNextItemDataForCalculate();
    void findMoreItemsForCalculate();
    void cancelPreviousTasks();
    void renewAllItems();
    bool isInCalculation(const std::shared_ptr<DepFileItem>& item) const;

    std::shared_ptr<platform::DispatchQueue> m_pCalculationSizeThread;
    std::vector<std::shared_ptr<SizeCalculationTask>> m_arrCalculationTasks;
    std::unordered_set<const DepFileItem*> m_arrItemsInCalculation;
    FileSet m_arrPriorityItemsForCalculation;
    FileSet m_arrItemsForCalculation;
    std::vector<std::shared_ptr<AppsList>> m_arrListWithApps;
    mutable std::mutex m_cacheMutex;
    std::optional<std::map<std::string, uint64_t, std::less<>>> m_pCachedSizes;
    bool m_isStartingWork = false;
    bool m_needsAnotherPass = false;
    bool m_continuationQueued = false;
};
