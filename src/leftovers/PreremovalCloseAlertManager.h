#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "leftovers/AppNameWithIcon.h"
#include "leftovers/BrowserExtensionsRemoveAlertManager.h"
#include "platform/ProcessTable.h"
#include "platform/SheetPresenter.h"

class BashScript;
class BundleDepFileItem;
struct PreremovalCloseAlertAccessory;

// The close check's answer.
enum class PreremovalCloseAlertResponse : uint64_t {
    nothingToClose = 0,   // nothing runs, or no window to ask on: go on
    terminate = 1,        // end the applications with the script before the removal
    cancel = 2,           // end the run without removing anything
    continueRemoval = 3,  // the user says they are closed: check again
};

// Makes sure that the applications a run removes (and the browsers whose
// extensions it removes) are not running: items register during the run's
// preparation, then the run asks for the check on its window. One per run,
// main queue only.
class PreremovalCloseAlertManager {
public:
    PreremovalCloseAlertManager() = default;

    // Under its path; a second bundle with the same path replaces the first.
    void addApplicationToRemove(const std::shared_ptr<BundleDepFileItem>& item);
    void addInfoAboutExtension(const std::shared_ptr<PreremovalBrowserExtension>& item);

    // The check. No window (or one that is gone): 0 at once. With registered
    // applications (or when termination is suggested) the running ones are
    // listed in a sheet that answers 3 (continue), 2 (cancel) or, when
    // suggestTermination, 1 (terminate); nothing running answers 0. With
    // only extensions registered the browser check answers.
    void showAlertWithSheetWindowSuggestTerminationCompletion(
        const platform::WindowHandle& window, bool suggestTermination,
        std::function<void(PreremovalCloseAlertResponse)> completion);

    // The checked kill script over the running registered applications
    // (exact bundle path only, never a translocated copy) and browsers,
    // each known by pid and start time as they are now.
    std::shared_ptr<BashScript> buildKillScript() const;

    // The lines of the list; nothing when the running applications cannot
    // be read at all.
    std::optional<std::vector<AppNameWithIcon>> findRunningApplications() const;
    // The pids (as decimal texts) the kill script ends.
    std::vector<std::string> collectProcessIdentifiers() const;

    // The accessory of the alert on screen; none when no alert is shown.
    const std::shared_ptr<PreremovalCloseAlertAccessory>& accessoryVC() const { return m_accessoryVC; }
    const std::map<std::string, std::shared_ptr<BundleDepFileItem>>& applicationsToRemove() const {
        return m_applicationsToRemove;
    }

private:
    struct Registered {
        std::string path;
        std::optional<std::string> bundleId;
    };
    std::vector<platform::ProcessIdentity> processesToKill() const;
    // When the list cannot be read: every registered application and
    // browser by name, so that the user is still asked.
    std::vector<AppNameWithIcon> registeredNames() const;
    void showCloseAlertWithSheetWindowSuggestTerminationApplicationsCompletion(
        const platform::WindowHandle& window, bool suggestTermination, std::vector<AppNameWithIcon> applications,
        std::function<void(PreremovalCloseAlertResponse)> completion);

    std::vector<std::shared_ptr<PreremovalBrowserExtension>> m_extensionsToRemove;
    std::set<std::string> m_affectedBrowsers;
    std::map<std::string, std::shared_ptr<BundleDepFileItem>> m_applicationsToRemove;
    std::shared_ptr<PreremovalCloseAlertAccessory> m_accessoryVC;
};
