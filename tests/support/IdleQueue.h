#pragma once

#include <string>

#include "platform/Dispatch.h"

// A queue that never runs what it is given: keeps the size calculator from
// measuring where sizes are not what a test looks at.
class IdleQueue : public platform::DispatchQueue {
public:
    const std::string& label() const override { return m_label; }
    void async(platform::Block) override {}
    void sync(platform::Block block) override { block(); }
    bool isCurrent() const override { return false; }

private:
    std::string m_label = "idle";
};
