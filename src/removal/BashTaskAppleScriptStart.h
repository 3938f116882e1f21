#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/ProcessTable.h"
#include "removal/BashTask.h"

// Starts a task's script as the user through the task starter, then polls
// every 0.5 s (on the process clock) until the started process is gone, and
// reports the outcome with the error records of its output.
class BashTaskAppleScriptStart : public BashTaskStartBehaviour,
                                 public std::enable_shared_from_this<BashTaskAppleScriptStart> {
public:
    void start(BashTaskStartInvocation invocation) override;

    static constexpr double kPollInterval = 0.5;

private:
    void answered(bool started, std::optional<std::string> result);
    void poll();
    // True when ended, false when running, nothing when it cannot be told now.
    std::optional<bool> processHasFinished() const;
    void finish(BashTaskExecutionResult result);
    std::optional<int> readExitStatus() const;

    // Written on the main queue; the final read happens after the last poll.
    std::optional<platform::ProcessIdentity> m_taskProcess;
    std::string m_outputPath;
    std::function<void(BashTaskExecutionResult)> m_resultHandler;
    std::function<void()> m_executionCompletion;
    std::optional<double> m_timeout;
    std::optional<platform::TimePoint> m_timeoutStartDate;
};
