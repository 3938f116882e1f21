/*
 * Runs queued steps in order, each one started from the previous step's completion, with one mutex
 * guarding the list and the position.
 */
#include "foundation/ChainMethod.h"

#include <utility>

std::shared_ptr<ChainMethod> ChainMethod::create() { return std::make_shared<ChainMethod>(Private{}); }

ChainMethod& ChainMethod::add(Step step) {
    std::lock_guard lock(m_mutex);
    if (!wasUsed) actions.push_back(std::move(step));
    return *this;
}

void ChainMethod::start() {
    {
        std::lock_guard lock(m_mutex);
        if (wasUsed) return;
        wasUsed = true;
    }
    // The index starts at -1, so this first advance runs step 0.
    next();
}

void ChainMethod::next() {
    Step step;
    std::vector<Step> finished;
    {
        std::lock_guard lock(m_mutex);
        ++actionIndex;
        if (actionIndex >= static_cast<int64_t>(actions.size())) {
            // Release the steps, and what they hold, outside the lock.
            finished.swap(actions);
        } else {
            step = actions[static_cast<size_t>(actionIndex)];
        }
    }
    // The step runs outside the lock, so a completion called at once re-enters next() without
    // deadlock; the captured pointer keeps the chain alive meanwhile.
    if (step) step([self = shared_from_this()] { self->next(); });
}
