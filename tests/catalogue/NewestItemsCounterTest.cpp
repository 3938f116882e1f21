// The counter behind the "new" badges: a burst of changes of its number is
// announced once, 0.1 s after the burst's first change, on the process clock.
#include <gtest/gtest.h>

#include <memory>

#include "catalogue/NewestItemsCounter.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

namespace {

// A name used by no other test, so posts counts only announcements made by the counters here.
constexpr const char* kChanged = "NewestItemsCounterTestChangedNotification";

class NewestItemsCounterTest : public ::testing::Test {
protected:
    // The manual clock is installed before any counter exists, so their timers follow it; the
    // observer increments posts for each announcement.
    NewestItemsCounterTest() {
        platform::setClock(clock);
        observer = platform::NotificationCenter::defaultCenter().addObserver(
            kChanged, [this](const platform::Notification&) { ++posts; });
    }
    // The observer is dropped first so the final drain cannot change posts, then the default clock
    // is restored and leftover main-queue work is run.
    ~NewestItemsCounterTest() override {
        observer.reset();
        platform::setClock(nullptr);
        platform::drainMainQueue();
    }
    // Drains the main queue after moving the clock, so any work the move made due has run before
    // the next check.
    void advance(double seconds) {
        clock->advance(platform::Seconds(seconds));
        platform::drainMainQueue();
    }

    std::shared_ptr<platform::ManualClock> clock = std::make_shared<platform::ManualClock>();
    platform::ObserverToken observer;
    int posts = 0;
};

// Trace: first change at 0 s; the changes at 0.05 s do not push the moment back; at 0.09 s
// nothing, at 0.11 s one post with value 3. Setting 3 again posts nothing even after 0.5 s; the
// change to 0 posts once 0.1 s later.
TEST_F(NewestItemsCounterTest, ABurstOfChangesIsAnnouncedOnceAfterATenthOfASecond) {
    NewestItemsCounter counter{std::string(kChanged)};
    counter.setActualValue(1);
    advance(0.05);
    counter.setActualValue(2);
    counter.setActualValue(3);
    EXPECT_EQ(posts, 0);
    advance(0.04);
    EXPECT_EQ(posts, 0) << "the first change of the burst fixes the moment";
    advance(0.02);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(counter.actualValue(), 3);

    counter.setActualValue(3);  // no change, no announcement
    advance(0.5);
    EXPECT_EQ(posts, 1);

    counter.setActualValue(0);
    advance(0.1);
    EXPECT_EQ(posts, 2);
}

TEST_F(NewestItemsCounterTest, ACounterWithoutANameOrGoneBeforeTheMomentAnnouncesNothing) {
    {
        // Without a name this counter never posts; gone is destroyed inside the block before 0.1 s
        // passes, so its pending announcement never arrives.
        NewestItemsCounter silent{std::nullopt};
        silent.setActualValue(4);
        NewestItemsCounter gone{std::string(kChanged)};
        gone.setActualValue(4);
    }
    advance(1);
    EXPECT_EQ(posts, 0);
}

// The reset value is shown only while reset is allowed; resetValue is ignored while it is not, an
// allowed reset shows 0, and disallowing reset shows the actual value 2 again.
TEST_F(NewestItemsCounterTest, TheValueForResetIsShownOnlyWhileResetIsAllowed) {
    NewestItemsCounter counter{std::string(kChanged)};
    counter.setActualValue(2);
    counter.setValueForReset(7);
    EXPECT_EQ(counter.visibleValue(), 2);
    counter.resetValue();  // not allowed yet: kept
    counter.setCanReset(true);
    EXPECT_EQ(counter.visibleValue(), 7);
    counter.resetValue();
    EXPECT_EQ(counter.visibleValue(), 0);
    counter.setCanReset(false);
    EXPECT_EQ(counter.visibleValue(), 2);
}

}  // namespace
