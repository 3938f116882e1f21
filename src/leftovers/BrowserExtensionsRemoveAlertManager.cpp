/*
 * Records the browser extensions a removal run will delete. When any of their browsers is running,
 * it shows a sheet asking the user to quit those browsers. The extension list is guarded by
 * m_mutex because adding and reading may happen on different threads.
 * showAlertWithSheetWindowAndCompletion gathers the affected names from the running applications,
 * builds the texts with fillAlertMessageTextAndInformativeText, and turns the sheet's response
 * into a completion code.
 */
#include "leftovers/BrowserExtensionsRemoveAlertManager.h"

#include <set>

#include "strings/DialogsLocalizable.h"

void BrowserExtensionsRemoveAlertManager::addInfoAboutExtensionItem(std::shared_ptr<PreremovalBrowserExtension> item) {
    std::lock_guard lock(m_mutex);
    if (item) m_deletedExtensions.push_back(std::move(item));
}

std::vector<std::string> BrowserExtensionsRemoveAlertManager::getAffectedBrowsersNamesAmong(
    const std::vector<platform::RunningApplication>& running) const {
    // The set drops duplicate and empty browser names and orders them. For example, two Safari
    // extensions and one Firefox extension, with only Safari running, give ["Safari"].
    std::set<std::string> browsers;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& item : m_deletedExtensions) {
            std::string name = item->associatedBrowserName();
            if (!name.empty()) browsers.insert(std::move(name));
        }
    }
    std::vector<std::string> names;
    // The outer loop runs over browsers and the inner one over running applications, so a browser
    // with two running processes of the same localized name appears twice. Names must match
    // exactly, including case.
    for (const auto& browser : browsers)
        for (const auto& app : running)
            if (app.localizedName == browser) names.push_back(browser);
    return names;
}

std::vector<std::string> BrowserExtensionsRemoveAlertManager::getAffectedBrowsersNames() const {
    // Takes a fresh snapshot of the running applications on each call.
    return getAffectedBrowsersNamesAmong(platform::runningApplications());
}

bool BrowserExtensionsRemoveAlertManager::fillAlertMessageTextAndInformativeText(std::string& messageText,
                                                                                 std::string& informativeText,
                                                                                 const std::vector<std::string>& names) {
    if (names.empty()) return false;
    // One name gets the named title and message. Several get a count title with each name appended
    // on its own line; for example, {"A","B"} gives the title for 2 followed by "\nA\nB".
    if (names.size() == 1) {
        messageText = DialogsLocalizable::closeWebBrowsersAlertTitleWithBrowserName(names.front());
        informativeText = DialogsLocalizable::closeWebBrowsersAlertMessageWithBrowserName(names.front());
    } else {
        messageText = DialogsLocalizable::closeWebBrowsersAlertTitleWithBrowsersCount(uint64_t(names.size()));
        for (const auto& name : names) messageText += "\n" + name;
        informativeText = DialogsLocalizable::closeWebBrowsersAlertMessageForManyBrowsers();
    }
    // Returns false also when a localized string comes back empty, so the caller shows no
    // half-filled alert.
    return !messageText.empty() && !informativeText.empty();
}

void BrowserExtensionsRemoveAlertManager::showAlertWithSheetWindowAndCompletion(
    const platform::WindowHandle& window, const std::function<void(uint64_t)>& completion) {
    auto names = getAffectedBrowsersNames();
    // Names are computed before the window check; an expired window or no running affected browser
    // ends at once with completion 0.
    if (!window.lock() || names.empty()) {
        if (completion) completion(0);
        return;
    }
    platform::Alert alert;
    bool filled;
    {
        std::lock_guard lock(m_mutex);
        filled = fillAlertMessageTextAndInformativeText(alert.messageText, alert.informativeText, names);
    }
    if (!filled) {
        if (completion) completion(0);
        return;
    }
    // Continue carries the first-button code, which is the only response mapped to 3 below.
    alert.buttons.push_back({DialogsLocalizable::closeWebBrowsersAlertContinueButton(), platform::kAlertFirstButtonReturn});
    alert.buttons.push_back({.title = DialogsLocalizable::closeWebBrowsersAlertCancelButton(),
                             .returnCode = platform::kAlertFirstButtonReturn + 1,
                             .isCancel = true});
    // Without a sheet the run is cancelled rather than going on with the browser open.
    platform::showAlertSheet(window, alert, platform::AlertResponse{platform::kAlertFirstButtonReturn + 1, false},
                             [completion](platform::AlertResponse response) {
                                 // Any other code, including the first+1 fallback used when no
                                 // sheet can be shown, maps to 2 (cancelled).
                                 if (completion)
                                     completion(response.returnCode == platform::kAlertFirstButtonReturn ? 3 : 2);
                             });
}
