/*
 * Holds one atomic value whose changes must pass a rule: max trackers accept only larger offers,
 * new-value trackers any different one. Each accepted offer schedules a main-queue pass that
 * prunes dead listeners and calls the live ones.
 */
#include "foundation/ValueTracker.h"

#include "platform/Dispatch.h"

std::shared_ptr<ValueTracker> ValueTracker::createMaxValueTracker() {
    return std::shared_ptr<ValueTracker>(new ValueTracker([](double oldValue, double newValue) { return oldValue < newValue; }));
}

std::shared_ptr<ValueTracker> ValueTracker::createNewValueTracker() {
    return std::shared_ptr<ValueTracker>(new ValueTracker([](double oldValue, double newValue) { return oldValue != newValue; }));
}

void ValueTracker::registerListener(const std::shared_ptr<ValueTrackerListener>& listener) {
    if (!listener) return;
    {
        std::lock_guard lock(m_listenersMutex);
        m_listeners.push_back(WeakContainer{listener});
    }
    // Called after the lock is released, so the callback may register other listeners.
    listener->onValueTrackerDidChangeValue(*this, m_currentValue.load());
}

void ValueTracker::updateValue(double value) {
    double held = m_currentValue.load();
    // Offers may race on other threads: an offer counts only against the
    // value it was decided on.
    do {
        // For a max tracker holding 5, an offer of 3 returns here. An offer of 7 is tried, and if
        // another thread set 9 meanwhile, held becomes 9 and the 7 is rejected.
        if (!m_decisionMaker(held, value)) return;
    } while (!m_currentValue.compare_exchange_weak(held, value));
    // shared_from_this keeps the tracker alive until the queued pass runs; several accepted offers
    // queue several passes.
    platform::mainQueue().async([self = shared_from_this()] { self->notifyListeners(); });
}

void ValueTracker::notifyListeners() {
    std::vector<std::shared_ptr<ValueTrackerListener>> live;
    {
        std::lock_guard lock(m_listenersMutex);
        for (size_t i = m_listeners.size(); i-- > 0;) {
            if (auto listener = m_listeners[i].pointer.lock()) live.push_back(std::move(listener));
            else m_listeners.erase(m_listeners.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Last registered first, each with the value held now.
    for (auto& listener : live) listener->onValueTrackerDidChangeValue(*this, m_currentValue.load());
}
