#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

// The clock every timer, delay and date rule reads. Tests replace it with a
// ManualClock so that the 0.1 s, 1 s and 7-day rules run without sleeping.
namespace platform {

using TimePoint = std::chrono::system_clock::time_point;
using Seconds = std::chrono::duration<double>;

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // True for clocks that only move when told (tests): delayed work then waits
    // for advance() instead of real time.
    virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::system_clock::now(); }
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(TimePoint start = TimePoint{} + std::chrono::hours(24 * 365 * 50));
    TimePoint now() const override;
    bool isManual() const override { return true; }
    // Moves the clock on and runs the delayed work that became due (on its queues).
    void advance(Seconds by);
    void set(TimePoint t);

private:
    std::atomic<TimePoint::rep> m_now;
};

// The process clock.
const Clock& clock();
TimePoint now();
// Installs a clock (tests); nullptr restores the system clock. The clock
// must outlive its use.
void setClock(std::shared_ptr<Clock> clock);

// Seconds since 1970 and back.
double toUnixSeconds(TimePoint t);
TimePoint fromUnixSeconds(double s);

}  // namespace platform
