/*
 * Tests two kinds of value tracker and how they notify listeners. A listener hears the current
 * value at once when it registers, and later changes are queued on the main queue, so they are
 * seen only after it is drained. The maximum tracker keeps the largest value offered, starting
 * from 0, and the change tracker takes any value that differs from its last one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ValueTracker.h"
#include "platform/Dispatch.h"

namespace {

class Cell : public ValueTrackerListener {
public:
    // Records every value it is told, in the order told.
    void onValueTrackerDidChangeValue(ValueTracker&, double value) override { told.push_back(value); }
    std::vector<double> told;
};

}  // namespace

TEST(ValueTracker, MaximumTrackerNotifiesWithTheValueHeldWhenItRuns) {
    auto tracker = ValueTracker::createMaxValueTracker();
    auto cell = std::make_shared<Cell>();
    tracker->registerListener(cell);
    EXPECT_EQ(cell->told, std::vector<double>{0});  // at once, on registration

    // Trace: 40 and 55 each raise the maximum, while 50 and -3 do not. That queues two
    // notifications, and each reads the value held when it runs, so both report 55.
    for (double offer : {40.0, 55.0, 50.0, -3.0}) tracker->updateValue(offer);
    EXPECT_EQ(tracker->currentValue(), 55);
    EXPECT_EQ(cell->told.size(), 1u);  // the others come on the main queue
    platform::drainMainQueue();
    EXPECT_EQ(cell->told, (std::vector<double>{0, 55, 55}));

    auto late = std::make_shared<Cell>();
    tracker->registerListener(late);
    EXPECT_EQ(late->told, std::vector<double>{55});

    auto fresh = ValueTracker::createMaxValueTracker();
    fresh->updateValue(-1);  // never below the initial 0
    EXPECT_EQ(fresh->currentValue(), 0);
    // drainMainQueue returns how many tasks ran, so zero shows that a rejected offer queued
    // nothing.
    EXPECT_EQ(platform::drainMainQueue(), 0u);
}

TEST(ValueTracker, ChangeTrackerAndReleasedListeners) {
    auto tracker = ValueTracker::createNewValueTracker();
    auto kept = std::make_shared<Cell>();
    auto gone = std::make_shared<Cell>();
    tracker->registerListener(kept);
    tracker->registerListener(gone);
    // gone is released while still registered, and the update skips it. The second 30 is no
    // change, so kept hears 30 only once.
    gone.reset();
    tracker->updateValue(30);
    tracker->updateValue(30);
    platform::drainMainQueue();
    EXPECT_EQ(kept->told, (std::vector<double>{0, 30}));
    tracker->updateValue(10);  // any different value is taken
    platform::drainMainQueue();
    EXPECT_EQ(kept->told, (std::vector<double>{0, 30, 10}));
}
