#include "common/MainQueuePump.h"

#include <QMetaObject>

#include <atomic>
#include <mutex>

#include "platform/Dispatch.h"

struct MainQueuePump::State {
    std::mutex mutex;
    QObject* target = nullptr;  // the pump; null once it is being destroyed
    // True while a drain is posted and has not started yet: many wake-ups in
    // a row post a single drain.
    std::atomic<bool> drainPosted{false};

    // Any thread.
    static void wake(const std::shared_ptr<State>& state) {
        if (state->drainPosted.exchange(true)) return;
        std::lock_guard lock(state->mutex);
        if (!state->target) return;
        // Posting is thread-safe; a drain still pending when the pump is
        // destroyed is discarded by Qt with it.
        QMetaObject::invokeMethod(
            state->target,
            [state] {
                // Cleared before draining: a block queued while the queue
                // drains posts a new drain instead of relying on this one.
                state->drainPosted.store(false);
                platform::drainMainQueue();
            },
            Qt::QueuedConnection);
    }
};

MainQueuePump::MainQueuePump(QObject* parent) : QObject(parent), m_state(std::make_shared<State>()) {
    m_state->target = this;
    std::weak_ptr<State> weak = m_state;
    platform::setMainQueueWaker([weak] {
        if (auto state = weak.lock()) State::wake(state);
    });
    // Work queued before the pump existed (during start-up) runs on the first turn.
    State::wake(m_state);
}

MainQueuePump::~MainQueuePump() {
    platform::setMainQueueWaker({});
    std::lock_guard lock(m_state->mutex);
    m_state->target = nullptr;
}
