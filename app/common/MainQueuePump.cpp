#include "common/MainQueuePump.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/Dispatch.h"

namespace {

// The event that asks the pump to drain.
QEvent::Type drainEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

struct MainQueuePump::State {
    std::mutex mutex;
    QObject* target = nullptr;  // the pump; null once it is being destroyed
    // The next drain event, made on the main thread. An event made on the
    // waking thread would be written there and read on the main thread by
    // every event filter before the pump: through Qt's own event queue lock,
    // which is a real hand-over but one the thread sanitizer cannot see.
    QEvent* spare = nullptr;
    // True while a drain is posted and has not started yet: many wake-ups in
    // a row post a single drain.
    std::atomic<bool> drainPosted{false};

    // Main thread, under the lock: the event the next wake-up posts.
    void makeSpare() {
        if (!spare) spare = new QEvent(drainEventType());
    }

    // Any thread. A plain event, not a queued functor: Qt hands a functor's
    // slot object between the threads through its own reference count, out
    // of the thread sanitizer's sight, and the object's end on the posting
    // thread reads as a race with the drain.
    static void wake(const std::shared_ptr<State>& state) {
        if (state->drainPosted.exchange(true)) return;
        std::lock_guard lock(state->mutex);
        if (!state->target || !state->spare) return;
        // Posting is thread-safe; a drain still pending when the pump is
        // destroyed is discarded by Qt with it.
        QCoreApplication::postEvent(state->target, std::exchange(state->spare, nullptr));
    }
};

MainQueuePump::MainQueuePump(QObject* parent) : QObject(parent), m_state(std::make_shared<State>()) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->target = this;
        m_state->makeSpare();
    }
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
    delete std::exchange(m_state->spare, nullptr);
}

bool MainQueuePump::event(QEvent* event) {
    if (event->type() != drainEventType()) return QObject::event(event);
    {
        // The next drain's event exists before a wake-up can ask for it.
        std::lock_guard lock(m_state->mutex);
        m_state->makeSpare();
    }
    // Cleared before draining: a block queued while the queue drains posts a
    // new drain instead of relying on this one.
    m_state->drainPosted.store(false);
    platform::drainMainQueue();
    return true;
}
