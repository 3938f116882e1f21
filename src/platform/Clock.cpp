#include "platform/Clock.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/DispatchInternal.h"

namespace platform {

namespace {

std::mutex g_clockMutex;
std::shared_ptr<Clock>& g_clock = *new std::shared_ptr<Clock>;  // the timer thread reads it until the end
std::atomic<const Clock*> g_current{nullptr};
// Replaced clocks stay alive: a reference handed out by clock() must not dangle.
std::vector<std::shared_ptr<Clock>>* g_retired = nullptr;

const SystemClock& systemClock() {
    static auto* c = new SystemClock;  // the timer thread reads it until the process ends
    return *c;
}

}  // namespace

ManualClock::ManualClock(TimePoint start) : m_now(start.time_since_epoch().count()) {}

TimePoint ManualClock::now() const { return TimePoint(TimePoint::duration(m_now.load())); }

void ManualClock::advance(Seconds by) {
    m_now += std::chrono::duration_cast<TimePoint::duration>(by).count();
    detail::clockMoved();
}

void ManualClock::set(TimePoint t) {
    m_now = t.time_since_epoch().count();
    detail::clockMoved();
}

const Clock& clock() {
    const Clock* c = g_current.load(std::memory_order_acquire);
    return c ? *c : systemClock();
}

TimePoint now() { return clock().now(); }

void setClock(std::shared_ptr<Clock> c) {
    {
        std::lock_guard lock(g_clockMutex);
        if (!g_retired) g_retired = new std::vector<std::shared_ptr<Clock>>;
        if (g_clock) g_retired->push_back(g_clock);
        g_clock = std::move(c);
        g_current.store(g_clock.get(), std::memory_order_release);
    }
    detail::clockMoved();
}

double toUnixSeconds(TimePoint t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

TimePoint fromUnixSeconds(double s) {
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(s)));
}

}  // namespace platform
