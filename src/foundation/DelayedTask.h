#pragma once

#include <functional>
#include <memory>

// Runs a piece of work at most once per period. The first request of a period
// fixes the deadline; later requests within it neither move the deadline nor
// add runs, so a burst of requests gives one run at most `delay` seconds after
// its first request. A request after that run starts a new period.
//
// The delayed run is performed on the main queue, timed by the replaceable
// clock. Requests are meant to come from the main thread; the task is
// nevertheless guarded so that a request from another thread is no data race.
class DelayedTask {
public:
    // initWithDelay:andBlock: — no run pending.
    DelayedTask(double delay, std::function<void()> block);
    // A run still pending is dropped with the task: its work may refer to an
    // owner that is going away too.
    ~DelayedTask();
    DelayedTask(const DelayedTask&) = delete;
    DelayedTask& operator=(const DelayedTask&) = delete;

    // Requests a run of the block.
    void doTask();

    // The deadline of the pending run in seconds since 2001-01-01 UTC; 0 when
    // no run is pending.
    double lastTaskDate() const;
    double delay() const;

private:
    struct State;
    std::shared_ptr<State> m;
};
