/*
 * Ignores the delegate and posts the completion to the main queue rather than calling it at once,
 * so callers always receive it later, never reentrantly.
 */
#include "extensions/EmptyExtScanner.h"

#include "platform/Dispatch.h"

void EmptyExtScanner::startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>&,
                                                          std::function<void()> completion) {
    platform::mainQueue().async([completion = std::move(completion)] {
        if (completion) completion();
    });
}
