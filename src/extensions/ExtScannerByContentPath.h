#pragma once

#include <functional>
#include <memory>
#include <string>

#include "extensions/ExtScanner.h"

class ExtGroupWithContentPath;

// Finds the bundles of a group's content folder: the folder itself
// (enabled), its " Disabled" twin (disabled) and its /Library twin (enabled,
// system). Only bundles with a name and an identifier are handed on; none of
// them can be switched. One scanner per refresh.
class ExtScannerByContentPath final : public ExtScanner {
public:
    explicit ExtScannerByContentPath(const std::shared_ptr<ExtGroupWithContentPath>& group);

    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;
    void scanWithCompletion(std::function<void()> completion);
    // Background: every entry of the folder, packages as single entries.
    void searchItemsInPathWithEnableState(const std::string& folder, bool enabled, bool isSystem);
    void addItem(const std::shared_ptr<GenericExtItem>& item);

    std::shared_ptr<ExtGroupWithContentPath> searchByContentPathDelegate() const {
        return m_searchByContentPathDelegate.lock();
    }

private:
    std::weak_ptr<ExtScannerDelegate> m_delegate;
    std::weak_ptr<ExtGroupWithContentPath> m_searchByContentPathDelegate;
};
