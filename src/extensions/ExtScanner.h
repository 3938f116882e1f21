#pragma once

#include <functional>
#include <memory>

class ExtScanner;
class GenericExtItem;

// The receiver of a scanner's items: an extension group.
class ExtScannerDelegate {
public:
    virtual ~ExtScannerDelegate() = default;
    // Any thread. The item must be complete: nothing of it is written after
    // this call except on the main queue.
    virtual void addItemFromScanner(const std::shared_ptr<GenericExtItem>& item,
                                    const std::shared_ptr<ExtScanner>& scanner) = 0;
};

// Finds the items of one group. A scanner hands each item to the delegate
// with itself as the scanner, from any thread, and calls the completion
// exactly once, on the main queue.
class ExtScanner : public std::enable_shared_from_this<ExtScanner> {
public:
    virtual ~ExtScanner() = default;
    virtual void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                                     std::function<void()> completion) = 0;
};
