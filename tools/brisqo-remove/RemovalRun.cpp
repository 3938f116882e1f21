/*
 * Runs one multi-step removal synchronously by spinning the main queue until the remover's
 * completion fires, then turns the remover's results into an outcome keyed by item pointer.
 */
#include "RemovalRun.h"

#include <chrono>

#include "leftovers/AppDependencyItem.h"
#include "leftovers/MultyStepRemover.h"
#include "platform/Dispatch.h"
#include "removal/CompoundBashScript.h"
#include "removal/UnifiedRemover.h"

RemovalRunOutcome runRemoval(const RemovalRunInput& input) {
    RemovalRunOutcome outcome;
    auto data = std::make_shared<MultyStepRemoverData>();
    data->setUnifiedRemoverUsePermanentRemoveForFiles(input.permanently);
    // The items are passed as UnifiedRemoveItem pointers; the outcome's maps use the same
    // pointers, so callers look results up with their own items.
    data->setUnifiedRemoverItems(std::vector<std::shared_ptr<UnifiedRemoveItem>>(input.items.begin(), input.items.end()));
    data->setEmptyFoldersForRemove(std::vector<std::string>{});
    if (input.before) data->setCompoundBashScriptBeforeRemove(input.before);
    if (input.after) data->setCompoundBashScriptAfterRemove(input.after);

    auto remover = MultyStepRemover::init();
    bool done = false;
    const auto start = std::chrono::steady_clock::now();
    // The completion only flips a local flag; the wait below returns once it is set or the time
    // limit passes.
    remover->startUsingCompletion(data, [&] { done = true; });
    platform::runMainQueueUntil([&] { return done; }, 24 * 3600);
    // The time excludes the drain that follows.
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    platform::drainMainQueue();

    outcome.itemPassRan = remover->itemsWereRemoved();
    // Without the item pass no failures are listed, so the run-wide error stands for every item.
    if (!outcome.itemPassRan) {
        outcome.runError = platform::Error{"BrisqoRemove", 1,
                                           "the run ended before its items: the script before the removal did not run",
                                           nullptr};
        // Why it did not run, where the task said (the helper could not be
        // started: traced, no usable launcher, ...): each item's reason.
        if (const auto& before = remover->beforeRemoveResult(); before && before->errors && !before->errors->empty()) {
            // Only the first of the before script's errors is appended to the message and kept as
            // the underlying error.
            const platform::Error& why = before->errors->front();
            outcome.runError->message += ": " + why.message;
            outcome.runError->underlying = std::make_shared<const platform::Error>(why);
        }
        return outcome;
    }
    if (auto failed = remover->unifiedRemover()->getNotRemovedInfo())
        for (const auto& info : *failed)
            if (info && info->item()) outcome.failures[info->item().get()] = info->error();
    for (const auto& item : remover->unifiedRemover()->getFoundGoneItems()) outcome.foundGone.insert(item.get());
    return outcome;
}
