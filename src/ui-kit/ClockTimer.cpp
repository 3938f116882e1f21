#include "ui-kit/ClockTimer.h"

#include <chrono>

#include "platform/Clock.h"
#include "platform/Dispatch.h"

struct ClockTimer::State {
    platform::TimePoint::duration interval{};
    std::function<void()> action;
    platform::TimePoint deadline;
    platform::CancelToken pending;
    bool active = false;
};

void ClockTimer::schedule(const std::shared_ptr<State>& state) {
    // Deadlines follow each other by whole intervals, so a late firing does
    // not shift the ones after it; firings missed altogether are skipped, not
    // made up in a burst.
    state->deadline += state->interval;
    const auto now = platform::now();
    if (state->deadline < now) state->deadline = now + state->interval;
    const double delay = std::chrono::duration<double>(state->deadline - platform::now()).count();
    std::weak_ptr<ClockTimer::State> weak = state;
    state->pending = platform::mainQueue().after(delay, [weak] {
        auto s = weak.lock();
        if (!s || !s->active) return;
        schedule(s);
        auto action = s->action;  // the action may restart the timer and replace s->action
        action();
    });
}

ClockTimer::~ClockTimer() { stop(); }

void ClockTimer::start(double intervalSeconds, std::function<void()> action) {
    stop();
    m = std::make_shared<State>();
    m->interval = std::chrono::duration_cast<platform::TimePoint::duration>(platform::Seconds(intervalSeconds));
    if (m->interval.count() <= 0) m->interval = platform::TimePoint::duration(1);
    m->action = std::move(action);
    m->deadline = platform::now();
    m->active = true;
    schedule(m);
}

void ClockTimer::stop() {
    if (!m) return;
    m->active = false;
    if (m->pending) m->pending->cancel();
    m.reset();
}

bool ClockTimer::isActive() const { return m && m->active; }
