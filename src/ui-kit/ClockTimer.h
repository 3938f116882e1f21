#pragma once

#include <functional>
#include <memory>

// A repeating timer of the interface: it fires on the main queue at every
// interval of the process clock, so tests move it on with a manual clock
// instead of sleeping. Destroying or stopping it cancels what is pending;
// the action may stop or restart its own timer.
class ClockTimer {
public:
    ClockTimer() = default;
    ~ClockTimer();
    ClockTimer(const ClockTimer&) = delete;
    ClockTimer& operator=(const ClockTimer&) = delete;

    // Replaces any running schedule. The first firing comes one interval from now.
    void start(double intervalSeconds, std::function<void()> action);
    void stop();
    bool isActive() const;

private:
    struct State;
    static void schedule(const std::shared_ptr<State>& state);
    std::shared_ptr<State> m;
};
