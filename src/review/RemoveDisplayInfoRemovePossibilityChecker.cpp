/*
 * Drives the readiness loop of one run. Each pass drops the items that have become removable,
 * caching their sizes, and then either finishes or asks for missing sizes and schedules another
 * pass. Passes hold the checker only weakly, so releasing the checker ends the loop.
 */
#include "review/RemoveDisplayInfoRemovePossibilityChecker.h"

#include "leftovers/SizeCalculation.h"
#include "platform/Dispatch.h"
#include "review/RemoveDisplayAppDependencyItem.h"
#include "review/RemoveDisplayAppItem.h"

std::shared_ptr<RemoveDisplayInfoRemovePossibilityChecker> RemoveDisplayInfoRemovePossibilityChecker::initWithInfoItemsListener(
    const std::shared_ptr<RemoverDisplayInfo>& info, std::vector<RemoveDisplayItemPtr> items,
    const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener>& listener) {
    auto checker = std::make_shared<RemoveDisplayInfoRemovePossibilityChecker>(Private{}, info, std::move(items), listener);
    // A zero delay still posts the first pass asynchronously, so the listener is never called
    // before this factory has returned the checker.
    checker->scheduleCheckWithDelay(0);
    return checker;
}

RemoveDisplayInfoRemovePossibilityChecker::RemoveDisplayInfoRemovePossibilityChecker(
    Private, const std::shared_ptr<RemoverDisplayInfo>& info, std::vector<RemoveDisplayItemPtr> items,
    const std::shared_ptr<RemoverDisplayRemovePossibilityCheckListener>& listener)
    : info(info), listener(listener), items(std::move(items)) {}

void RemoveDisplayInfoRemovePossibilityChecker::scheduleCheckWithDelay(double seconds) {
    std::weak_ptr<RemoveDisplayInfoRemovePossibilityChecker> weakSelf = shared_from_this();
    auto pass = [weakSelf] {
        if (auto self = weakSelf.lock()) self->performCheck();
    };
    if (seconds <= 0) platform::mainQueue().async(pass);
    else platform::mainQueue().after(seconds, pass);
}

void RemoveDisplayInfoRemovePossibilityChecker::performCheck() {
    // An empty list leaves this true, so completion is reported on the first pass.
    bool possible = true;
    // Walking backwards means an erase never shifts the indices still to visit. With [A ready, B
    // waiting, C ready], C and then A are erased and only B is left for the next pass.
    for (size_t i = items.size(); i-- > 0;) {
        if (items[i]->isCanRemove()) {
            items[i]->updateCachedSize();
            items.erase(items.begin() + int64_t(i));
        } else {
            possible = false;
        }
    }
    m_isPossibleToRemove = possible;
    auto model = info.lock();
    auto heard = listener.lock();
    if (!possible) {
        askForSizesOfPendingItems();
        if (heard) heard->onRemoverDisplayInfoRemovePossibilityInProgress(model);
        // Only this branch reschedules, so "completed" is reported once.
        scheduleCheckWithDelay(kPassInterval);
        return;
    }
    if (heard) heard->onRemoverDisplayInfoRemovePossibilityCheckCompleted(model);
}

void RemoveDisplayInfoRemovePossibilityChecker::askForSizesOfPendingItems() const {
    // The calculator skips files that are sized or being measured, so asking
    // again only restarts measurements that were cancelled or never begun.
    auto& calculation = SizeCalculation::GetInstance();
    bool asked = false;
    for (const auto& item : items) {
        // Only application items and their dependency items are asked to measure; any other
        // waiting item is left as it is. The calculator is started only if something was asked.
        if (auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item)) {
            app->calculateSizeWithSizeCalculation(calculation);
            asked = true;
        } else if (auto file = std::dynamic_pointer_cast<RemoveDisplayAppDependencyItem>(item)) {
            file->calculateSizeWithSizeCalculation(calculation);
            asked = true;
        }
    }
    if (asked) calculation.startCalculate();
}
