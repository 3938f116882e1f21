#pragma once

#include <memory>

#include "platform/Clock.h"
#include "platform/Dispatch.h"

// A manual process clock for one test: advance() moves it on and runs the
// main-queue work that became due, so timers fire without sleeping.
class TestClock {
public:
    TestClock() { platform::setClock(m_clock); }
    ~TestClock() {
        platform::setClock(nullptr);
        platform::drainMainQueue();
    }
    void advance(double seconds) {
        m_clock->advance(platform::Seconds(seconds));
        platform::drainMainQueue();
    }

private:
    std::shared_ptr<platform::ManualClock> m_clock = std::make_shared<platform::ManualClock>();
};
