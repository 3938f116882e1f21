#include "common/MainQueuePump.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <mutex>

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
    // True while a drain is posted and has not started yet: many wake-ups in
    // a row post a single drain.
    std::atomic<bool> drainPosted{false};

    // Any thread. A plain event, not a queued functor: Qt hands a functor's
    // slot object between the threads through its own reference count, out
    // of the thread sanitizer's sight, and the object's end on the posting
    // thread reads as a race with the drain.
    static void wake(const std::shared_ptr<State>& state) {
        if (state->drainPosted.exchange(true)) return;
        std::lock_guard lock(state->mutex);
        if (!state->target) return;
        // Posting is thread-safe; a drain still pending when the pump is
        // destroyed is discarded by Qt with it.
        QCoreApplication::postEvent(state->target, new QEvent(drainEventType()));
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

bool MainQueuePump::event(QEvent* event) {
    {
        // A drain event is made by the waking thread under this lock. Taking
        // it here shows that hand-over to the thread sanitizer, which cannot
        // see the lock of Qt's own event queue (it is the real hand-over).
        std::lock_guard lock(m_state->mutex);
    }
    if (event->type() != drainEventType()) return QObject::event(event);
    // Cleared before draining: a block queued while the queue drains posts a
    // new drain instead of relying on this one.
    m_state->drainPosted.store(false);
    platform::drainMainQueue();
    return true;
}
