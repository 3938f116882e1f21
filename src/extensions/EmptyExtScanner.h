#pragma once

#include "extensions/ExtScanner.h"

// The scanner of a group whose own scanner is not there: it finds nothing and
// completes on the next turn of the main queue, so that a refresh never
// waits on the group.
class EmptyExtScanner final : public ExtScanner {
public:
    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;
};
