/*
 * Flips the paused flag under a recursive lock and tells the weakly held listener of each real
 * change; stop also moves to the next cycle.
 */
#include "foundation/StartStopTrigger.h"

void StartStopTrigger::start() {
    std::lock_guard lock(m_pTriggerLock);
    if (!m_isPaused) return;
    m_isPaused = false;
    // Because the lock is recursive, the listener may call isPaused or cycle from within its
    // callback.
    if (auto listener = m_pListener.lock()) listener->onTriggerStarted(*this);
}

void StartStopTrigger::stop() {
    std::lock_guard lock(m_pTriggerLock);
    if (m_isPaused) return;
    m_isPaused = true;
    ++m_cycle;
    if (auto listener = m_pListener.lock()) listener->onTriggerStopped(*this);
}

uint32_t StartStopTrigger::cycle() const {
    std::lock_guard lock(m_pTriggerLock);
    return m_cycle;
}

bool StartStopTrigger::isPaused() const {
    std::lock_guard lock(m_pTriggerLock);
    return m_isPaused;
}
