#pragma once

#include <memory>
#include <vector>

#include "review/RemoveDisplayItem.h"

class RemoverDisplayInfo;

// Hears how the wait for a run's sizes goes.
class RemoverDisplayRemovePossibilityCheckListener {
public:
    virtual ~RemoverDisplayRemovePossibilityCheckListener() = default;
    virtual void onRemoverDisplayInfoRemovePossibilityInProgress(const std::shared_ptr<RemoverDisplayInfo>& info) = 0;
    virtual void onRemoverDisplayInfoRemovePossibilityCheckCompleted(const std::shared_ptr<RemoverDisplayInfo>& info) = 0;
};

// Waits, without blocking, until every item of a run can be removed (its
// size is known), taking each item's size when it becomes ready. A pass runs
// on the next turn of the main queue and then once a second on the process
// clock until every item was ready; the listener hears "in progress" after
// each unfinished pass and "completed" once. Items still waiting for a size
// that nobody is measuring are asked for again at every pass, so a measurement
// cancelled meanwhile cannot keep the check waiting for ever.
//
// Main thread only.
class RemoveDisplayInfoRemovePossibilityChecker
    : public std::enable_shared_from_this<RemoveDisplayInfoRemovePossibilityChecker> {
public:
    static constexpr double kPassInterval = 1.0;

    // Keeps the model and the listener weakly and its own copy of the items;
    // schedules the first pass.
    static std::shared_ptr<RemoveDisplayInfoRemovePossibilityChecker> initWithInfoItemsListener(
        const std::shared_ptr<RemoverDisplayInfo>& info, std::vector<RemoveDisplayItemPtr> items,
        const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener>& listener);

    bool isPossibleToRemove() const { return m_isPossibleToRemove; }
    void setIsPossibleToRemove(bool possible) { m_isPossibleToRemove = possible; }

    // Runs one pass after the delay unless the checker is gone by then.
    void scheduleCheckWithDelay(double seconds);
    void performCheck();

    struct Private {};
    RemoveDisplayInfoRemovePossibilityChecker(Private, const std::shared_ptr<RemoverDisplayInfo>& info,
                                              std::vector<RemoveDisplayItemPtr> items,
                                              const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener>& listener);

private:
    void askForSizesOfPendingItems() const;

    bool m_isPossibleToRemove = false;
    std::weak_ptr<RemoverDisplayInfo> info;
    std::weak_ptr<RemoverDisplayRemovePossibilityCheckListener> listener;
    std::vector<RemoveDisplayItemPtr> items;
};
