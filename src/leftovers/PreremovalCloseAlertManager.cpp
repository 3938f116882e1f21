/*
 * Collects the applications and browser extensions that a removal run registers, and asks the user
 * to close whichever of them are running. Applications are keyed by bundle path and browsers by
 * the name their extensions report. findRunningApplications and processesToKill both match these
 * keys against the running processes: the first builds the display list and also accepts
 * translocated copies, while the second feeds the kill script and takes exact paths only. The
 * check either shows the close sheet over the running ones or, when only extensions were
 * registered, passes the question to the browser extension alert, and maps the button codes to the
 * four responses.
 */
#include "leftovers/PreremovalCloseAlertManager.h"

#include "leftovers/BundleDepFileItem.h"
#include "leftovers/PreremovalCloseAlertAccessory.h"
#include "platform/RunningApplications.h"
#include "removal/PkillBashScript.h"
#include "strings/RemoveProcessAlertsLocalizable.h"

namespace {

constexpr std::string_view kTranslocation = "/AppTranslocation/";
// What a presenter that cannot show the sheet answers: no known button.
constexpr int64_t kNotShownReturn = 999;

// Takes the last path component and removes its final extension: "/Applications/My.App.app" gives
// "My.App". A leading dot is kept, so ".hidden" stays whole. A path without '/' gives npos + 1,
// which wraps to 0, so the whole text is used.
std::string nameWithoutExtension(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const auto dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

void PreremovalCloseAlertManager::addApplicationToRemove(const std::shared_ptr<BundleDepFileItem>& item) {
    if (!item) return;
    // Assigning by path means each path is listed once, holding the latest item registered for it.
    m_applicationsToRemove[item->getPath()] = item;
}

void PreremovalCloseAlertManager::addInfoAboutExtension(const std::shared_ptr<PreremovalBrowserExtension>& item) {
    if (!item) return;
    // The set keeps one name per browser however many of its extensions register, while every
    // extension is kept for the browser alert.
    m_affectedBrowsers.insert(item->associatedBrowserName());
    m_extensionsToRemove.push_back(item);
}

std::optional<std::vector<AppNameWithIcon>> PreremovalCloseAlertManager::findRunningApplications() const {
    auto running = platform::readRunningApplications();
    // An unreadable process list gives nothing, which the check treats differently from an empty
    // list: it falls back to the registered names.
    if (!running) return std::nullopt;
    std::vector<AppNameWithIcon> lines;
    for (const auto& [path, item] : m_applicationsToRemove) {
        for (const auto& app : *running) {
            if (app.bundlePath.empty()) continue;
            // A translocated copy runs from a different path, so it matches by bundle identifier
            // when its path contains "/AppTranslocation/". Any other running application must have
            // exactly the registered path.
            const bool translocated = app.bundlePath.find(kTranslocation) != std::string::npos &&
                                      app.bundleIdentifier == item->getBundleID();
            if (!translocated && app.bundlePath != path) continue;
            // One line per matching process, so two running instances of one bundle give two
            // lines. An empty localized name falls back to the registered file name.
            lines.emplace_back(app.localizedName.empty() ? nameWithoutExtension(path) : app.localizedName,
                               app.iconFile);
        }
    }
    // Browsers match by localized name only, not by path or identifier.
    for (const auto& browser : m_affectedBrowsers)
        for (const auto& app : *running)
            if (app.localizedName == browser) lines.emplace_back(app.localizedName, app.iconFile);
    return lines;
}

std::vector<AppNameWithIcon> PreremovalCloseAlertManager::registeredNames() const {
    std::vector<AppNameWithIcon> lines;
    for (const auto& [path, item] : m_applicationsToRemove) {
        (void)item;
        // No icon is given, because none is known without a running process.
        lines.emplace_back(nameWithoutExtension(path), std::nullopt);
    }
    for (const auto& browser : m_affectedBrowsers) lines.emplace_back(browser, std::nullopt);
    return lines;
}

std::vector<platform::ProcessIdentity> PreremovalCloseAlertManager::processesToKill() const {
    std::vector<platform::ProcessIdentity> processes;
    // Matches exact bundle paths only, unlike the display list, so a translocated copy shown in
    // the sheet is not put in the kill set.
    const auto running = platform::runningApplications();
    for (const auto& [path, item] : m_applicationsToRemove) {
        (void)item;
        for (const auto& app : running)
            if (!app.bundlePath.empty() && app.bundlePath == path) processes.push_back(app.process);
    }
    for (const auto& browser : m_affectedBrowsers)
        for (const auto& app : running)
            if (app.localizedName == browser) processes.push_back(app.process);
    return processes;
}

std::vector<std::string> PreremovalCloseAlertManager::collectProcessIdentifiers() const {
    std::vector<std::string> pids;
    // Each pid becomes decimal text, in the order processesToKill returns the processes.
    for (const auto& process : processesToKill()) pids.push_back(std::to_string(process.pid));
    return pids;
}

std::shared_ptr<BashScript> PreremovalCloseAlertManager::buildKillScript() const {
    // Each process with the start time it has now: the script leaves alone a
    // pid that another process took over since.
    return std::make_shared<PkillBashScript>(processesToKill());
}

void PreremovalCloseAlertManager::showAlertWithSheetWindowSuggestTerminationCompletion(
    const platform::WindowHandle& window, bool suggestTermination,
    std::function<void(PreremovalCloseAlertResponse)> completion) {
    // Wraps the null check so each early answer takes one line. Capturing by reference is enough
    // because answer runs only before this function returns.
    auto answer = [&completion](PreremovalCloseAlertResponse response) {
        if (completion) completion(response);
    };
    // A window handle that no longer locks means no sheet can be shown, so the run goes on as if
    // nothing were running.
    if (!window.lock()) return answer(PreremovalCloseAlertResponse::nothingToClose);
    // suggestTermination takes this branch even when no application is registered, and registered
    // browsers then appear in the same list.
    if (!m_applicationsToRemove.empty() || suggestTermination) {
        auto lines = findRunningApplications();
        // Falls back to every registered name when the process list cannot be read, so the user is
        // still asked. An empty result here means nothing registered is running.
        std::vector<AppNameWithIcon> applications = lines ? std::move(*lines) : registeredNames();
        if (applications.empty()) return answer(PreremovalCloseAlertResponse::nothingToClose);
        showCloseAlertWithSheetWindowSuggestTerminationApplicationsCompletion(window, suggestTermination,
                                                                             std::move(applications),
                                                                             std::move(completion));
        return;
    }
    // Only extensions are registered: a local browser alert manager receives every extension and
    // answers through its own sheet.
    BrowserExtensionsRemoveAlertManager browsers;
    for (const auto& extension : m_extensionsToRemove) browsers.addInfoAboutExtensionItem(extension);
    // The sheet answers later: the completion is held by value.
    browsers.showAlertWithSheetWindowAndCompletion(window, [completion](uint64_t response) {
        // Raw codes 0 to 3 map onto the enum values with the same numbers; any higher code counts
        // as nothing to close.
        if (completion)
            completion(response <= 3 ? static_cast<PreremovalCloseAlertResponse>(response)
                                     : PreremovalCloseAlertResponse::nothingToClose);
    });
}

void PreremovalCloseAlertManager::showCloseAlertWithSheetWindowSuggestTerminationApplicationsCompletion(
    const platform::WindowHandle& window, bool suggestTermination, std::vector<AppNameWithIcon> applications,
    std::function<void(PreremovalCloseAlertResponse)> completion) {
    // The number of listed lines goes into the localized title and body.
    const auto count = static_cast<int64_t>(applications.size());
    platform::Alert alert;
    alert.messageText = RemoveProcessAlertsLocalizable::closeAlertTitleForCountOfApps(count);
    alert.buttons.push_back({RemoveProcessAlertsLocalizable::continueButtonText(), platform::kAlertDefaultReturn});
    // Buttons are added in the order Continue, Cancel and then, only when termination is
    // suggested, Terminate.
    alert.buttons.push_back({.title = RemoveProcessAlertsLocalizable::cancelButtonText(),
                             .returnCode = platform::kAlertAlternateReturn,
                             .isCancel = true});
    if (suggestTermination)
        alert.buttons.push_back({RemoveProcessAlertsLocalizable::terminateButtonText(), platform::kAlertOtherReturn});
    auto accessory = std::make_shared<PreremovalCloseAlertAccessory>();
    accessory->apps = std::move(applications);
    accessory->suggestTermination = suggestTermination;
    accessory->body = RemoveProcessAlertsLocalizable::closeAlertBodyForCountOfAppsSuggestTermination(count, suggestTermination);
    // The accessory is held while the sheet is up, so accessoryVC reports it; the response handler
    // releases it.
    m_accessoryVC = accessory;
    alert.accessory = accessory;
    // The fallback response carries kNotShownReturn, which matches none of the three button codes
    // and so maps to nothingToClose. The handler captures this, so the manager must outlive the
    // sheet.
    platform::showAlertSheet(window, alert, platform::AlertResponse{kNotShownReturn, false},
                             [this, completion = std::move(completion)](platform::AlertResponse response) {
                                 m_accessoryVC.reset();
                                 auto answer = PreremovalCloseAlertResponse::nothingToClose;
                                 // The default button maps to continueRemoval, the alternate to
                                 // cancel and the other to terminate; any other code stays
                                 // nothingToClose.
                                 if (response.returnCode == platform::kAlertDefaultReturn)
                                     answer = PreremovalCloseAlertResponse::continueRemoval;
                                 else if (response.returnCode == platform::kAlertAlternateReturn)
                                     answer = PreremovalCloseAlertResponse::cancel;
                                 else if (response.returnCode == platform::kAlertOtherReturn)
                                     answer = PreremovalCloseAlertResponse::terminate;
                                 if (completion) completion(answer);
                             });
}
