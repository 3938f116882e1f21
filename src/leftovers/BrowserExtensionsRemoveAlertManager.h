#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/RunningApplications.h"
#include "platform/SheetPresenter.h"

// A browser extension that is about to be removed: its browser must not run
// meanwhile.
class PreremovalBrowserExtension {
public:
    virtual ~PreremovalBrowserExtension() = default;
    // The display name of the extension's browser.
    virtual std::string associatedBrowserName() const = 0;
};

// Asks the user to quit the running browsers whose extensions a removal run
// is about to delete. It does not quit them itself. One manager per run.
class BrowserExtensionsRemoveAlertManager {
public:
    virtual ~BrowserExtensionsRemoveAlertManager() = default;
    void addInfoAboutExtensionItem(std::shared_ptr<PreremovalBrowserExtension> item);
    // Each browser of the listed items once per running application of that
    // localized name.
    virtual std::vector<std::string> getAffectedBrowsersNames() const;
    // The same against a given list of running applications.
    std::vector<std::string> getAffectedBrowsersNamesAmong(const std::vector<platform::RunningApplication>& running) const;
    // Completion exactly once: 0 nothing to ask (or no window), 3 Continue, 2 cancelled.
    void showAlertWithSheetWindowAndCompletion(const platform::WindowHandle& window,
                                               const std::function<void(uint64_t)>& completion);
    // The title and message for the names; false when there are none.
    static bool fillAlertMessageTextAndInformativeText(std::string& messageText, std::string& informativeText,
                                                       const std::vector<std::string>& names);

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<PreremovalBrowserExtension>> m_deletedExtensions;
};
