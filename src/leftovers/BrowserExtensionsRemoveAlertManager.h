#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/SheetPresenter.h"

// A browser extension that is about to be removed: its browser must not run
// meanwhile. The extension items take this role once they exist.
class PreremovalBrowserExtension {
public:
    virtual ~PreremovalBrowserExtension() = default;
    // The display name of the extension's browser.
    virtual std::string associatedBrowserName() const = 0;
};

// The close check of browsers whose extensions are removed. Until extension
// items register here it knows of no running browser and answers 0 ("nothing
// to close") at once. Header-only until the extensions subsystem has a
// library of its own.
class BrowserExtensionsRemoveAlertManager {
public:
    void addInfoAboutExtensionItem(std::shared_ptr<PreremovalBrowserExtension> item) {
        std::lock_guard lock(m_mutex);
        m_extensions.push_back(std::move(item));
    }
    // 3 continue, 2 cancel, 0 nothing to ask (or no window).
    void showAlertWithSheetWindowAndCompletion(const platform::WindowHandle& window,
                                               const std::function<void(uint64_t)>& completion) {
        (void)window;
        if (completion) completion(0);
    }

private:
    std::mutex m_mutex;
    std::vector<std::shared_ptr<PreremovalBrowserExtension>> m_extensions;
};
