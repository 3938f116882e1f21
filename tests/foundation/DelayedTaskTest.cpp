#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "foundation/DelayedTask.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

using platform::Seconds;

namespace {

// A manual clock at t = 0; `at(t)` moves it to t seconds and runs what became due.
class ManualTime {
public:
    ManualTime() { platform::setClock(m_clock); }
    ~ManualTime() {
        platform::drainMainQueue();
        platform::setClock(nullptr);
    }
    // Moves the clock; the delayed work that became due waits on the main queue.
    void moveTo(double t) {
        m_clock->set(m_start + std::chrono::duration_cast<platform::TimePoint::duration>(Seconds(t)));
    }
    void at(double t) {
        moveTo(t);
        platform::drainMainQueue();
    }
    double seconds() const { return Seconds(platform::now() - m_start).count(); }

private:
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
    platform::TimePoint m_start = m_clock->now();
};

}  // namespace

TEST(DelayedTask, RequestsWithinOnePeriodRunOnceAtTheFirstRequestsDeadline) {
    ManualTime time;
    std::vector<double> runs;
    DelayedTask task(0.1, [&] { runs.push_back(time.seconds()); });

    struct Step {
        double t;
        bool request;
        std::vector<double> runsSoFar;
    };
    const std::vector<Step> steps = {
        {0.0, true, {}},   {0.03, true, {}},    {0.09, true, {}},          {0.099, false, {}},
        {0.1, false, {0.1}},                    // the deadline the first request fixed
        {0.2, false, {0.1}},                    // quiet: nothing more
        {0.25, true, {0.1}}, {0.3, true, {0.1}},  // a new period
        {0.35, false, {0.1, 0.35}}, {1.0, false, {0.1, 0.35}},
    };
    for (const auto& step : steps) {
        time.at(step.t);
        if (step.request) task.doTask();
        platform::drainMainQueue();
        ASSERT_EQ(runs.size(), step.runsSoFar.size()) << "at t = " << step.t;
        for (size_t i = 0; i < runs.size(); ++i) EXPECT_NEAR(runs[i], step.runsSoFar[i], 1e-9) << "at t = " << step.t;
    }
    EXPECT_EQ(task.lastTaskDate(), 0.0);
}

TEST(DelayedTask, ARequestPastTheDeadlineRunsAtOnceAndOnlyOnce) {
    ManualTime time;
    int runs = 0;
    DelayedTask task(0.1, [&] { ++runs; });
    task.doTask();
    EXPECT_GT(task.lastTaskDate(), 0.0);
    // The clock passes the deadline before the main queue gets to the delayed call.
    time.moveTo(0.15);
    task.doTask();
    EXPECT_EQ(runs, 1);
    platform::drainMainQueue();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(task.lastTaskDate(), 0.0);
}

TEST(DelayedTask, APendingRunIsDroppedWithTheTask) {
    ManualTime time;
    int runs = 0;
    {
        DelayedTask task(0.1, [&] { ++runs; });
        task.doTask();
    }
    time.at(0.5);
    EXPECT_EQ(runs, 0);
}
