/*
 * Handles display and removal of a launchd job that an application carries in its bundle.
 * initWithApplicationJob builds the item and registers it under its "#:LaunchJob:" key. Removal
 * first reads which launchd domains have the label loaded. It then chains "launchctl remove"
 * through callbacks, the user's domain first and then the system's. The outcome comes from reading
 * the job lists again at the end, not from the runner's answer.
 */
#include "leftovers/AppDependencyLaunchJobItem.h"

#include "leftovers/AppDependencyItemGenerator.h"
#include "leftovers/LaunchdJobsOfRemovedFiles.h"
#include "platform/FileChangeLock.h"
#include "platform/FileManager.h"
#include "platform/LaunchdJobs.h"
#include "platform/Root.h"
#include "platform/Workspace.h"
#include "removal/CustomBashScript.h"

// The base gets nullptr as its second argument; path, name and icon all come from the three
// strings kept here.
AppDependencyLaunchJobItem::AppDependencyLaunchJobItem(Private p, std::string appPath, std::string jobPath,
                                                       std::string label)
    : AppDependencyItem(p, nullptr),
      m_sAppPath(std::move(appPath)),
      m_sJobPath(std::move(jobPath)),
      m_sLabel(std::move(label)) {}

std::shared_ptr<AppDependencyLaunchJobItem> AppDependencyLaunchJobItem::initWithApplicationJob(std::string appPath,
                                                                                               std::string jobPath,
                                                                                               std::string label) {
    auto item = std::make_shared<AppDependencyLaunchJobItem>(Private{}, std::move(appPath), std::move(jobPath),
                                                             std::move(label));
    // Registering at creation lets look-ups by getPath ("#:LaunchJob:" plus the job path) find
    // this very object; a later item with the same job path replaces it in the registry.
    AppDependencyItemGenerator::GetInstance().cacheItem(item);
    return item;
}

std::string AppDependencyLaunchJobItem::getName() const {
    // A job path that is an application (a login-item helper) shows its display name; a plain job
    // file shows its label instead.
    if (platform::isApplication(m_sJobPath)) return platform::Workspace::displayNameAtPath(m_sJobPath);
    return m_sLabel;
}

platform::WorkspaceIcon AppDependencyLaunchJobItem::getIcon() const {
    return platform::Workspace::sharedWorkspace().iconForFile(m_sJobPath);
}

bool AppDependencyLaunchJobItem::checkIsRemovedByUser() const {
    // A label that launchd never had loaded also counts as removed.
    return !LaunchdJobsOfRemovedFiles::isLoadedForUser(m_sLabel) && !LaunchdJobsOfRemovedFiles::isLoadedForSystem(m_sLabel);
}

void AppDependencyLaunchJobItem::removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    // Without a listener nothing runs at all, not even launchctl.
    if (!listener) return;
    // The captured self keeps the item alive through the asynchronous callbacks.
    auto self = std::dynamic_pointer_cast<AppDependencyLaunchJobItem>(shared_from_this());
    auto report = [self, listener](bool success) {
        // The runner's word is not taken for it (an administrator run reports
        // success whatever launchctl said): the job list tells, and a job
        // still loaded is a failure that says where.
        (void)success;
        const bool user = LaunchdJobsOfRemovedFiles::isLoadedForUser(self->m_sLabel);
        const bool system = LaunchdJobsOfRemovedFiles::isLoadedForSystem(self->m_sLabel);
        if (!user && !system) return listener->onUnifiedItemRemoveCompletedWithError(self, true, std::nullopt);
        // Example: loaded only in the system's domain gives "the system's domain".
        const std::string domains = user && system ? "the user's and the system's domains"
                                    : user         ? "the user's domain"
                                                   : "the system's domain";
        // launchctl gives up on a list another process holds too long: the
        // holder, while it still holds it, is the reason.
        std::string held;
        // Each domain still loaded whose job list has a holder adds one "; the list … is held by
        // …" clause to the message.
        for (auto [loaded, domain] : {std::pair{user, platform::LaunchdDomain::User}, std::pair{system, platform::LaunchdDomain::System}})
            if (loaded)
                if (auto holder = platform::FileChangeLock::holderOfFile(platform::launchdJobsFile(domain)))
                    held += "; the list " + platform::launchdJobsFile(domain) + " is held by " + holder->describe();
        listener->onUnifiedItemRemoveCompletedWithError(
            self, false,
            platform::Error{std::string(kLaunchJobRemoverErrorDomain), 1,
                            "The launchd job " + self->m_sLabel + " is still loaded in " + domains +
                                ": \"launchctl remove\" did not take it away" + held,
                            nullptr});
    };
    // These two reads decide which commands run; fromSystem keeps the system state as it was read
    // here.
    const bool user = LaunchdJobsOfRemovedFiles::isLoadedForUser(m_sLabel);
    const bool system = LaunchdJobsOfRemovedFiles::isLoadedForSystem(m_sLabel);
    // fromSystem ignores the user step's outcome, because report reads the state afresh anyway.
    auto fromSystem = [self, system, report](bool) {
        if (!system) return report(true);
        CustomBashScript::changeLaunchAgentByCodeWithCompetion({"launchctl", "remove", self->m_sLabel}, report);
    };
    // If the label is not loaded for the user, the user step is skipped; if it is loaded in
    // neither domain, the item is reported removed without running anything.
    if (!user) return fromSystem(true);
    CustomBashScript::changeLoginItemsByCodeWithCompetion({"launchctl", "remove", m_sLabel}, fromSystem);
}
