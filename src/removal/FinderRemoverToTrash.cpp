/*
 * Collects the records and hands each distinct path once to a Finder or shell move-to-Trash
 * script, chosen by the user's remove mode. While the script waits, it looks on the main queue for
 * an on-screen SecurityAgent window and brings that agent forward. The result stops the search,
 * reports a refusal and a Finder Apple-event refusal where they apply, and then finishes.
 */
#include "removal/FinderRemoverToTrash.h"

#include <set>
#include <string>

#include "platform/Dispatch.h"
#include "platform/WindowList.h"
#include "removal/BashTaskFactory.h"
#include "removal/FinderRemoveDataInfo.h"
#include "removal/MoveToTrashUsingFinderBashScript.h"
#include "removal/MoveToTrashUsingShellBashScript.h"
#include "settings/UserDefaultsSettings.h"

namespace {
// Finder refused this application's Apple events.
constexpr int64_t kAppleEventRefused = -1743;
constexpr std::string_view kSecurityAgentBundleIdentifier = "com.apple.SecurityAgent";
}  // namespace

bool FinderRemoverToTrash::start() {
    if (!FinderRemover::start()) return false;
    collectRemoveDataInfos();

    // Each path once, in the order first given.
    std::vector<std::string> paths;
    // Duplicates collapse to their first appearance; for example, a, b, a gives a, b.
    std::set<std::string> seen;
    for (const auto& info : m_removeDataInfos) {
        auto path = info->path();
        if (seen.insert(path).second) paths.push_back(std::move(path));
    }

    if (paths.empty()) {
        finishWithoutScript();
        return true;
    }

    // Set before the first look is scheduled; clearing it later is what ends the repeated looks.
    m_shouldActivateSecurityAgent = true;
    scheduleSecurityAgentLook();

    std::shared_ptr<BashScript> script;
    // Any mode other than finder uses the shell script, run for the current user.
    if (UserDefaultsSettings::GetInstance().fileRemoveMode() == RemoveMode::finder)
        script = std::make_shared<MoveToTrashUsingFinderBashScript>(std::move(paths));
    else
        script = std::make_shared<MoveToTrashUsingShellBashScript>(std::move(paths),
                                                                   MoveToTrashUsingShellBashScript::currentUser());

    BashTaskFactory factory(std::move(script));
    factory.delegate = appleScriptsManagerDelegate();
    auto self = std::static_pointer_cast<FinderRemoverToTrash>(shared_from_this());
    factory.completion = [self](BashTaskExecutionResult result) {
        platform::mainQueue().async([self, result = std::move(result)] { self->onTaskResult(result); });
    };
    startTask(factory);
    return true;
}

void FinderRemoverToTrash::scheduleSecurityAgentLook() {
    // Weak, so a pending look does not keep the remover alive; if the remover is gone, the look is
    // dropped.
    std::weak_ptr<FinderRemover> weak = shared_from_this();
    platform::mainQueue().after(kSecurityAgentLookInterval, [weak] {
        if (auto self = std::static_pointer_cast<FinderRemoverToTrash>(weak.lock())) self->lookForSecurityAgent();
    });
}

void FinderRemoverToTrash::lookForSecurityAgent() {
    if (!m_shouldActivateSecurityAgent) return;
    auto server = platform::windowServer();
    // A running agent counts only once it owns an on-screen window; the first match is activated
    // and the looks stop.
    for (const auto& agent : server->runningApplicationsWithBundleIdentifier(kSecurityAgentBundleIdentifier)) {
        for (const auto& window : server->onScreenWindows()) {
            if (window.ownerProcessIdentifier != agent.process.pid) continue;
            server->activateIgnoringOtherApps(agent);
            m_shouldActivateSecurityAgent = false;
            return;
        }
    }
    // Nothing matched yet: look again after kSecurityAgentLookInterval, until the flag is cleared.
    scheduleSecurityAgentLook();
}

void FinderRemoverToTrash::onTaskResult(const BashTaskExecutionResult& result) {
    // Cleared first, so a look already queued does nothing.
    m_shouldActivateSecurityAgent = false;
    auto listener = this->listener();
    auto self = shared_from_this();
    // A task that was not performed is reported as refused, with its first error as the reason
    // when there is one.
    if (listener && !result.taskPerformed)
        listener->onUserWasnotAllowedExecuteRemover(
            self, result.errors && !result.errors->empty() ? std::optional(result.errors->front()) : std::nullopt);
    // Checked on its own: a first error of -1743 also reports that Finder refused control, whether
    // or not the task was performed.
    if (listener && result.errors && !result.errors->empty() && result.errors->front().code == kAppleEventRefused)
        listener->onUserNotGrantedControlToFinder(self, result.errors->front());
    // The file system then decides which items count as moved away.
    finish();
}
