#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/ExtScanner.h"
#include "platform/Dispatch.h"
#include "platform/PropertyList.h"

class GenericExtGroup;

// Finds the login items: the entries of the user's own list, then, on its
// own serial queue, the login-item applications inside the applications of
// the content folder. The scan completes before that walk ends; the walk's
// items still reach the group while this scanner is the group's.
class ExtScannerLoginItems final : public ExtScanner {
public:
    explicit ExtScannerLoginItems(const std::shared_ptr<GenericExtGroup>& group);

    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;
    void scanWithCompletion(std::function<void()> completion);
    void loadEnabledSandboxedLoginItems();
    // Whether a loaded job counts as a running application login item.
    static bool jobIsSandboxed(const platform::PlistDict& job);
    void loadEnabledNonSandboxedLoginItems();
    void loadContentDirectory();
    // At least one application among the names, each with Contents/Info.plist.
    static bool isCorrectLoginItemsAtRootPath(const std::vector<std::string>& names, const std::string& folder);
    static bool isCorrectLoginItemContentsAtPath(const std::string& path);
    void addItem(const std::shared_ptr<GenericExtItem>& item);
    // Walks of the applications started and not yet ended, over all scanners:
    // their items may still be on the way to a group whose refresh has ended.
    static int walksInProgress();

    std::shared_ptr<GenericExtGroup> group() const { return m_group.lock(); }
    const std::optional<std::string>& contentPath() const { return m_contentPath; }
    void setContentPath(std::optional<std::string> path) { m_contentPath = std::move(path); }
    const std::vector<std::string>& enabledSandboxedLoginItems() const { return m_enabledSandboxedLoginItems; }
    const std::shared_ptr<platform::DispatchQueue>& scanQueue() const { return m_scanQueue; }

private:
    void walkApplications(const std::string& folder);

    std::weak_ptr<ExtScannerDelegate> m_delegate;
    std::vector<std::string> m_enabledSandboxedLoginItems;
    std::weak_ptr<GenericExtGroup> m_group;
    std::optional<std::string> m_contentPath;
    std::shared_ptr<platform::DispatchQueue> m_scanQueue;
};
