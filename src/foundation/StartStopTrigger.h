#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

class StartStopTrigger;

class StartStopTriggerListener {
public:
    virtual ~StartStopTriggerListener() = default;
    virtual void onTriggerStarted(StartStopTrigger& trigger) = 0;
    virtual void onTriggerStopped(StartStopTrigger& trigger) = 0;
};

// A switch with a cycle counter: every stop starts a new cycle, so that a
// loop that remembers the cycle it started in notices that it was stopped.
// Starts paused in cycle 1. The listener is told while the switch's lock is
// held, so starts and stops of one switch never overlap.
class StartStopTrigger {
public:
    explicit StartStopTrigger(std::weak_ptr<StartStopTriggerListener> listener) : m_pListener(std::move(listener)) {}

    // Unpauses and tells the listener; nothing when already running.
    void start();
    // Pauses, begins the next cycle and tells the listener; nothing when paused.
    void stop();

    uint32_t cycle() const;
    bool isPaused() const;

private:
    std::weak_ptr<StartStopTriggerListener> m_pListener;
    mutable std::recursive_mutex m_pTriggerLock;
    uint32_t m_cycle = 1;
    bool m_isPaused = true;
};
