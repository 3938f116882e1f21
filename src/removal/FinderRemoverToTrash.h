#pragma once

#include <atomic>

#include "removal/FinderRemover.h"

// Moves the items to the Trash: through Finder, as the user, or with the
// root shell function, as "Remove:RemoveMode" says. While the script waits,
// the system's password prompt is brought forward once it shows.
class FinderRemoverToTrash : public FinderRemover {
public:
    using FinderRemover::FinderRemover;
    bool start() override;
    bool shouldActivateSecurityAgent() const { return m_shouldActivateSecurityAgent; }

    static constexpr double kSecurityAgentLookInterval = 0.3;

private:
    void scheduleSecurityAgentLook();
    void lookForSecurityAgent();
    void onTaskResult(const BashTaskExecutionResult& result);

    std::atomic<bool> m_shouldActivateSecurityAgent{false};
};
