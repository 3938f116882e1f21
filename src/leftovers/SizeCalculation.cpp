/*
 * Measures found files in the background for the registered application lists and writes each size
 * into the file's data record. calculateNextItem is the single pump. It takes files first from the
 * priority set, then from the normal set, which findMoreItemsForCalculate refills with one
 * application's unsized files at a time, and it starts a SizeCalculationTask for each until four
 * are running. Every task reports through onSizeCalculationTaskCompleteForDepFileItemWithSize,
 * which frees the slot and pumps again. A reentrancy flag and a per-turn entry budget keep
 * synchronous reports from nesting or from holding up the main queue. Only the size cache is
 * locked.
 */
#include "leftovers/SizeCalculation.h"

#include <algorithm>

#include "foundation/FileItem.h"
#include "foundation/FileItemData.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/AppsContainer.h"
#include "leftovers/AppsListsAccess.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "platform/ListedFolders.h"

void SizeCalculation::FileSet::add(const std::shared_ptr<DepFileItem>& item) {
    // Members are matched by raw pointer, so adding a file already waiting keeps its first
    // position.
    if (m_members.insert(item.get()).second) m_order.push_back(item);
}

std::shared_ptr<DepFileItem> SizeCalculation::FileSet::take() {
    if (m_order.empty()) return nullptr;
    auto item = std::move(m_order.front());
    m_order.pop_front();
    // Taking a file removes it from the membership set as well, so it can be added again later.
    m_members.erase(item.get());
    return item;
}

void SizeCalculation::FileSet::clear() {
    m_order.clear();
    m_members.clear();
}

SizeCalculation& SizeCalculation::GetInstance() {
    // The instance is owned by a shared_ptr because the pump hands shared_from_this() to tasks as
    // their delegate and captures weak_from_this() in its continuation.
    static auto* instance = new std::shared_ptr<SizeCalculation>(std::make_shared<SizeCalculation>(Private{}));  // lives for the process: background queues use it until the end
    return **instance;
}

SizeCalculation::SizeCalculation(Private)
    : m_pCalculationSizeThread(platform::DispatchQueue::createConcurrent("Size Calculation Queue", kMaxItemsInCalculation)) {
    renewAllItems();
}

void SizeCalculation::setWorkQueueForTesting(std::shared_ptr<platform::DispatchQueue> queue) {
    m_pCalculationSizeThread = std::move(queue);
}

void SizeCalculation::renewAllItems() {
    m_arrCalculationTasks.clear();
    m_arrItemsInCalculation.clear();
    m_arrPriorityItemsForCalculation.clear();
    m_arrItemsForCalculation.clear();
    m_arrListWithApps.clear();
}

bool SizeCalculation::isInCalculation(const std::shared_ptr<DepFileItem>& item) const {
    return m_arrItemsInCalculation.count(item.get()) > 0;
}

void SizeCalculation::calculateSizeOfAppsInList(const std::shared_ptr<AppsList>& list) {
    if (list && std::find(m_arrListWithApps.begin(), m_arrListWithApps.end(), list) == m_arrListWithApps.end())
        m_arrListWithApps.push_back(list);
    calculateNextItem();
}

void SizeCalculation::calculateNextItem() {
    // A cached size is reported before the task returns, and its report asks
    // for more work: run such requests in this loop, not nested in it.
    if (m_isStartingWork) {
        m_needsAnotherPass = true;
        return;
    }
    m_isStartingWork = true;
    // Sizes reported at once are measured on this queue: after so many
    // entries, the rest waits for the next turn, and the queue's other work
    // (a window's drawing and input) goes first.
    size_t entriesThisTurn = 0;
    bool deferred = false;
    // The pass repeats when a report during this loop asked for work that the running loop may not
    // have seen yet.
    do {
        m_needsAnotherPass = false;
        while (int32_t(m_arrItemsInCalculation.size()) < kMaxItemsInCalculation) {
            // Example: three folders of 3000 entries each are measured at once, 9000 in all; the
            // third still starts because 6000 is under 8192, but the fourth waits for the next
            // turn.
            if (entriesThisTurn >= kMaxEntriesMeasuredPerTurn) {
                deferred = true;
                break;
            }
            auto depItem = getNextItemDataForCalculate();
            if (!depItem) break;
            auto fileItem = depItem->getFileItem();
            if (!fileItem || !fileItem->getData()->isNeedCalculateSize()) continue;  // sized meanwhile
            // A file put first may still wait in the normal set too: never walk
            // it twice at once, which would also slip past the limit of four.
            if (isInCalculation(depItem)) continue;
            auto task = SizeCalculationTask::initWithWorkThread(m_pCalculationSizeThread);
            m_arrItemsInCalculation.insert(depItem.get());
            m_arrCalculationTasks.push_back(task);
            task->calculateSizeOfItemWithDelegate(depItem, shared_from_this());
            entriesThisTurn += task->entriesMeasuredAtOnce();
        }
    } while (m_needsAnotherPass && !deferred);
    m_isStartingWork = false;
    if (deferred) {
        // At most one continuation is queued, however many turns get deferred before it runs.
        if (!m_continuationQueued) {
            m_continuationQueued = true;
            platform::mainQueue().async([weak = weak_from_this()] {
                auto self = weak.lock();
                if (!self) return;
                self->m_continuationQueued = false;
                self->calculateNextItem();
            });
        }
        return;
    }
    // Every file of the lists is measured: the listings kept for them would
    // only grow old.
    if (m_arrItemsInCalculation.empty() && !m_arrListWithApps.empty()) platform::ListedFolders::stopKeeping();
}

std::shared_ptr<DepFileItem> SizeCalculation::getNextItemDataForCalculate() {
    if (auto item = m_arrPriorityItemsForCalculation.take()) return item;
    // The normal set is refilled only once it is empty, so the files of one application finish
    // before the next application is searched.
    if (m_arrItemsForCalculation.empty()) findMoreItemsForCalculate();
    return m_arrItemsForCalculation.take();
}

void SizeCalculation::findMoreItemsForCalculate() {
    auto& lists = AppsListsAccess::shared();
    // The loop runs over a copy of the registered lists, so the loop stays valid even if the
    // member changes during the callbacks.
    for (const auto& list : std::vector(m_arrListWithApps)) {
        bool added = false;
        lists.iterateAllItemsOfList(list, [&](const std::shared_ptr<AppsContainer>& appItem, bool& stop) {
            auto container = appItem->dependenciesContainer();
            if (!container || container->isSizeCalculated()) return;
            auto dependencies = container->dependenciesList();
            if (!dependencies) return;
            for (const auto& name : dependencies->getFastNamesOfGroups()) {
                auto group = dependencies->getGroupWithName(name);
                if (!group) continue;
                auto items = group->buildCopyOfItemsArray();
                // Items are queued from the end of each group's array backwards; files already
                // running are skipped so that they are never walked twice.
                for (auto it = items.rbegin(); it != items.rend(); ++it) {
                    const auto& depItem = (*it)->getDepFileItem();
                    if (!(*it)->isNeedCalculateSize() || !depItem || isInCalculation(depItem)) continue;
                    m_arrItemsForCalculation.add(depItem);
                    added = true;
                }
            }
            // Stopping at the first application that added anything is what limits the normal set
            // to one application at a time.
            if (added) stop = true;
        });
        if (added) return;
    }
}

void SizeCalculation::calculateWithHighPrioritySizeOfAppItem(const std::shared_ptr<AppsContainer>& appItem) {
    if (m_arrListWithApps.empty() || !appItem) return;
    auto dependencies = appItem->getDependencies();
    if (!dependencies) return;
    for (const auto& name : dependencies->getFastNamesOfGroups()) {
        auto group = dependencies->getGroupWithName(name);
        if (!group) continue;
        auto items = group->buildCopyOfItemsArray();
        for (auto it = items.rbegin(); it != items.rend(); ++it) calculateWithHighPrioritySizeOfAppDependencyItem(*it);
    }
}

void SizeCalculation::calculateWithHighPrioritySizeOfAppDependencyItem(const std::shared_ptr<AppDependencyItem>& item) {
    // Priority is ignored until some list is registered, and already sized items are never queued.
    if (!item || m_arrListWithApps.empty() || !item->isNeedCalculateSize()) return;
    const auto& depItem = item->getDepFileItem();
    if (depItem && !isInCalculation(depItem)) m_arrPriorityItemsForCalculation.add(depItem);
}

// Canceled tasks still report later on the main queue with no file, so their completion frees
// nothing and only pumps again.
void SizeCalculation::cancelPreviousTasks() {
    for (const auto& task : m_arrCalculationTasks) task->cancel();
    m_arrCalculationTasks.clear();
    m_arrItemsInCalculation.clear();
}

void SizeCalculation::clearPriorityItems() {
    cancelPreviousTasks();
    // The running tasks are canceled as well, and their files, still unsized, can be found again
    // by later refills.
    m_arrPriorityItemsForCalculation.clear();
}

void SizeCalculation::cancelAllCalculations() {
    cancelPreviousTasks();
    renewAllItems();
}

void SizeCalculation::setCachedSizes(std::map<std::string, uint64_t> sizes) {
    std::lock_guard lock(m_cacheMutex);
    // optional::emplace replaces any earlier map, so each call installs a whole new cache;
    // std::less<> lets lookups use a string_view directly.
    m_pCachedSizes.emplace(sizes.begin(), sizes.end());
}

std::optional<uint64_t> SizeCalculation::getCachedSizeForPath(std::string_view path) const {
    std::lock_guard lock(m_cacheMutex);
    // No cache has been set yet, so no size is known.
    if (!m_pCachedSizes) return std::nullopt;
    auto it = m_pCachedSizes->find(path);
    if (it == m_pCachedSizes->end()) return std::nullopt;
    return it->second;
}

void SizeCalculation::onSizeCalculationTaskCompleteForDepFileItemWithSize(const std::shared_ptr<SizeCalculationTask>& task,
                                                                          const std::shared_ptr<DepFileItem>& depItem,
                                                                          uint64_t size) {
    // A canceled task is no longer in the list, so this erase then finds nothing to remove.
    std::erase(m_arrCalculationTasks, task);
    if (depItem) {
        m_arrItemsInCalculation.erase(depItem.get());
        if (auto fileItem = depItem->getFileItem()) fileItem->getData()->onSizeCalculated(size);
    }
    calculateNextItem();
}
