#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "removal/BashScript.h"
#include "removal/BashTaskExecutionResult.h"

class AppleScriptsManager2Delegate;

// How callers describe a shell task and start it.
struct BashTaskFactory {
    explicit BashTaskFactory(std::shared_ptr<BashScript> script) : bashScript(std::move(script)) {}

    std::shared_ptr<BashScript> bashScript;
    // Asked for the Application Scripts folder when the task starter cannot
    // be installed there.
    std::weak_ptr<AppleScriptsManager2Delegate> delegate;
    // The outcome, once, on the main queue.
    std::function<void(BashTaskExecutionResult)> completion;
    // Seconds; only the user route keeps to it.
    std::optional<double> timeout;

    // Makes the task and hands it to the shared task manager.
    void start() const;
};
