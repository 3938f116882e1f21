#include "RemovalRun.h"

#include <chrono>

#include "leftovers/AppDependencyItem.h"
#include "platform/Dispatch.h"
#include "removal/CompoundBashScript.h"
#include "removal/UnifiedRemover.h"

RemovalRunOutcome runRemoval(const RemovalRunInput& input) {
    RemovalRunOutcome outcome;
    UnifiedRemover::Items items(input.items.begin(), input.items.end());
    auto remover = UnifiedRemover::initWithPermanentlyFlag(input.permanently);
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    remover->removeItemsWithListenerCompletion(std::move(items), {}, [&] { done = true; });
    platform::runMainQueueUntil([&] { return done; }, 24 * 3600);
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    platform::drainMainQueue();
    outcome.itemPassRan = true;
    if (auto failed = remover->getNotRemovedInfo())
        for (const auto& info : *failed)
            if (info && info->item()) outcome.failures[info->item().get()] = info->error();
    return outcome;
}
