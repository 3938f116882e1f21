#include "foundation/DelayedTask.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/Clock.h"
#include "platform/Dispatch.h"

namespace {
// Seconds between 1970-01-01 and the reference date 2001-01-01 (UTC).
constexpr double kReferenceDateOffset = 978307200.0;
}  // namespace

struct DelayedTask::State {
    mutable std::mutex mutex;
    double delay = 0;
    std::function<void()> block;
    // Kept as a time point rather than as seconds, so that the delayed call,
    // which the timer hands over at the deadline, is never a few nanoseconds
    // "early" through rounding and rescheduled forever on a clock that does not move.
    std::optional<platform::TimePoint> deadline;
    platform::CancelToken pending;

    // The deadline has come: clear it and hand out the work (run outside the lock).
    std::function<void()> takeRun() {
        deadline.reset();
        if (pending) pending->cancel();
        pending.reset();
        return block;
    }
};

DelayedTask::DelayedTask(double delay, std::function<void()> block) : m(std::make_shared<State>()) {
    m->delay = delay;
    m->block = std::move(block);
}

DelayedTask::~DelayedTask() {
    std::lock_guard lock(m->mutex);
    if (m->pending) m->pending->cancel();
}

void DelayedTask::doTask() {
    std::function<void()> run;
    {
        std::lock_guard lock(m->mutex);
        const platform::TimePoint now = platform::now();
        if (!m->deadline)
            m->deadline = now + std::chrono::duration_cast<platform::TimePoint::duration>(platform::Seconds(m->delay));
        if (now < *m->deadline) {
            if (m->pending) m->pending->cancel();
            const double wait = std::chrono::duration<double>(*m->deadline - now).count();
            std::weak_ptr<State> weak = m;
            m->pending = platform::mainQueue().after(wait, [weak] {
                auto state = weak.lock();
                if (!state) return;
                std::function<void()> due;
                {
                    std::lock_guard lock(state->mutex);
                    // The timer only hands this call over once the deadline has come.
                    if (state->deadline) due = state->takeRun();
                }
                if (due) due();
            });
            return;
        }
        run = m->takeRun();
    }
    if (run) run();
}

double DelayedTask::lastTaskDate() const {
    std::lock_guard lock(m->mutex);
    if (!m->deadline) return 0;
    return platform::toUnixSeconds(*m->deadline) - kReferenceDateOffset;
}

double DelayedTask::delay() const { return m->delay; }
