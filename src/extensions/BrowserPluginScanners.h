#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "extensions/ExtScanner.h"

class GenericExtGroup;
class V8Scanner;

// Chrome's extensions and applications, one profile after another, on a
// serial queue of its own made for each scan.
class ChromePluginScanner : public ExtScanner {
public:
    ChromePluginScanner(const std::shared_ptr<GenericExtGroup>& group, const std::shared_ptr<ExtScanner>& parent);
    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;
    const std::vector<std::shared_ptr<V8Scanner>>& v8Scanners() const { return m_v8Scanners; }

private:
    std::weak_ptr<GenericExtGroup> m_group;
    std::weak_ptr<ExtScanner> m_parent;
    std::vector<std::shared_ptr<V8Scanner>> m_v8Scanners;
};

// Opera's single profile, on a serial queue of its own made for each scan.
class OperaPluginScanner : public ExtScanner {
public:
    OperaPluginScanner(const std::shared_ptr<GenericExtGroup>& group, const std::shared_ptr<ExtScanner>& parent);
    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;

private:
    std::weak_ptr<GenericExtGroup> m_group;
    std::weak_ptr<ExtScanner> m_parent;
    std::shared_ptr<V8Scanner> m_v8Scanner;
};

// Runs the browsers' scanners (Safari, Chrome, Firefox, Opera) one after the
// other and completes on the main queue once the last is done. The browsers'
// scanners report their items with this scanner as theirs.
class GlobalBrowserPluginScanner : public ExtScanner {
public:
    static std::shared_ptr<GlobalBrowserPluginScanner> initWithGroup(const std::shared_ptr<GenericExtGroup>& group);
    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;

private:
    struct Entry {
        std::string word;
        std::shared_ptr<ExtScanner> scanner;
    };
    static void scanFromIndex(const std::vector<Entry>& scanners, size_t index,
                              const std::shared_ptr<ExtScannerDelegate>& delegate,
                              const std::function<void()>& completion);
    std::vector<Entry> m_scanners;
};
