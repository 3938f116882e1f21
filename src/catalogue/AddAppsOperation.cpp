/*
 * Gathers add tasks and runs them against the list manager. When every task's path already has an
 * entry, the tasks run at once; otherwise the paths go to a partial rescan and the tasks run in
 * its completion on a copy of the operation. Running the tasks looks up one entry per task and
 * builds a single selection run from the entries of uninstall or reset tasks. Each found entry
 * then has its files selected or its selection reset, and may post the filter notification. Each
 * task's handler hears whether its entry was found, and the operation's completion comes last.
 */
#include "catalogue/AddAppsOperation.h"

#include <algorithm>

#include "catalogue/AppsListManager.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "platform/NotificationCenter.h"

void AddAppsOperation::addTask(const std::shared_ptr<AddAppTask>& task) {
    // Null tasks are ignored, and so is the same task object added twice. Duplicates are found by
    // pointer, so two separate tasks with the same path both stay.
    if (!task || std::find(m_arrTasks.begin(), m_arrTasks.end(), task) != m_arrTasks.end()) return;
    m_arrTasks.push_back(task);
}

void AddAppsOperation::addTaskForPath(const std::optional<std::string>& path) {
    auto task = std::make_shared<AddAppTask>();
    task->setPath(path);
    addTask(task);
}

void AddAppsOperation::addTaskForPathAndUninstallOrResetTurnOnSelectedFilterWithCompletion(
    const std::optional<std::string>& path, bool uninstall, bool reset, bool turnOnSelectedFilter,
    AddAppTask::CompletionHandler completion) {
    auto task = std::make_shared<AddAppTask>();
    task->setPath(path);
    task->setIsNeedUninstall(uninstall);
    task->setIsNeedReset(reset);
    task->setIsNeedTurnOnSelectedFilter(turnOnSelectedFilter);
    task->setCompletionHandler(std::move(completion));
    addTask(task);
}

// A task from the trash uninstalls and turns on the selected filter, with reset off and no
// completion handler.
void AddAppsOperation::addTaskForUninstallPathFromTrash(const std::optional<std::string>& path) {
    auto task = std::make_shared<AddAppTask>();
    task->setPath(path);
    task->setIsFromTrash(true);
    task->setIsNeedUninstall(true);
    task->setIsNeedTurnOnSelectedFilter(true);
    addTask(task);
}

// Gives one element per task in task order, nullopt paths included, so indices match m_arrTasks.
std::vector<std::optional<std::string>> AddAppsOperation::getPaths() const {
    std::vector<std::optional<std::string>> paths;
    paths.reserve(m_arrTasks.size());
    for (const auto& task : m_arrTasks) paths.push_back(task->path());
    return paths;
}

// A nullopt path counts as missing, so a single task without a path forces a rescan. An empty list
// yields true.
bool AddAppsOperation::isContainsAppsInListManager(const std::vector<std::optional<std::string>>& paths,
                                                   AppsListManager& manager) {
    for (const auto& path : paths)
        if (!path || !manager.findAppItemByAppPath(*path)) return false;
    return true;
}

void AddAppsOperation::performForManagerWithCompletion(AppsListManager& manager, std::function<void()> completion) {
    if (isEmptyOperation()) return;
    auto paths = getPaths();
    if (isContainsAppsInListManager(paths, manager)) {
        performAfterRefindLogicWithManagerWithCompletion(manager, completion);
        return;
    }
    // Paths without a value are left out of the rescan, although they are what made the check
    // above fail.
    std::vector<std::string> appPaths;
    for (const auto& path : paths)
        if (path) appPaths.push_back(*path);
    // The operation lives on in the rescan's completion.
    auto tasks = std::make_shared<AddAppsOperation>(*this);
    // The copy holds the same task pointers, so flags and handlers are the ones added here. The
    // callback fetches the manager through GetInstance instead of using the reference passed in.
    manager.refindDependenciesIncludingAppsWithCompletion(appPaths, [tasks, completion = std::move(completion)] {
        tasks->performAfterRefindLogicWithManagerWithCompletion(AppsListManager::GetInstance(), completion);
    });
}

void AddAppsOperation::performAfterRefindLogicWithManagerWithCompletion(AppsListManager& manager,
                                                                        const std::function<void()>& completion) {
    // The entries the operation selects form one run: a file they share among
    // themselves is selected, a file another installed application still uses
    // is kept (nobody was asked).
    std::vector<AppsContainerPtr> entries;
    // entries runs parallel to m_arrTasks and holds nullptr where a task has no path or no entry
    // was found.
    for (const auto& task : m_arrTasks) {
        AppsContainerPtr appItem = task->path() ? manager.findAppItemByAppPath(*task->path()) : nullptr;
        entries.push_back(appItem);
    }
    SelectionRun run;
    for (size_t i = 0; i < m_arrTasks.size(); ++i)
        if (m_arrTasks[i]->isNeedUninstall() || m_arrTasks[i]->isNeedReset()) run.add(entries[i]);
    // The same not-given confirmation is passed to every selection step of this run.
    const auto unconfirmed = SharedFilesConfirmation::NotGiven;
    // True when an uninstall task names exactly this path. It decides whether the entry's listed
    // copy stays selected.
    auto isNamedByUninstallTask = [this](const std::string& path) {
        return std::any_of(m_arrTasks.begin(), m_arrTasks.end(), [&](const std::shared_ptr<AddAppTask>& task) {
            return task->isNeedUninstall() && task->path() && *task->path() == path;
        });
    };

    for (size_t i = 0; i < m_arrTasks.size(); ++i) {
        const auto& task = m_arrTasks[i];
        const AppsContainerPtr& appItem = entries[i];
        if (appItem) {
            if (task->isNeedUninstall()) {
                auto dependencies = appItem->getDependencies();
                // A missing dependencies list, binaries group or item gives nullptr, so no bundle
                // is selected, but the container selection below still runs.
                auto binaries = dependencies ? dependencies->getGroupWithName(AppDependencyGroup::GetBinariesGroupName())
                                             : nullptr;
                auto item = binaries ? binaries->getItemWithPath(*task->path()) : nullptr;
                // The bundle the task names is chosen by itself, also when it is
                // another copy of the entry's application.
                const bool chosenCopy = item && SharedFilesGate::isAnotherCopy(*item);
                // Example: a task names /Applications/Copy2.app for an entry listed as
                // /Applications/App.app. Copy2 is another copy, so it is selected whatever
                // maySelect says. The container is then selected, and App.app is deselected unless
                // some uninstall task names it.
                if (item && (chosenCopy || SharedFilesGate::maySelect(*item, run, unconfirmed))) item->setSelection(true);
                if (auto container = appItem->dependenciesContainer()) container->setSelectionInRun(true, run, unconfirmed);
                // Of several copies, the ones the tasks name: the copy the
                // entry is named after only when a task names it.
                const auto listed = appItem->getInteractiveURL();
                auto listedItem = binaries && listed ? binaries->getItemWithPath(*listed) : nullptr;
                if (chosenCopy && listedItem && !isNamedByUninstallTask(*listed)) listedItem->setSelection(false);
            } else if (task->isNeedReset()) {
                // Reset runs only when uninstall is off, so a task with both flags uninstalls.
                if (auto container = appItem->dependenciesContainer())
                    container->performResetSelectionInRun(true, run, unconfirmed);
            }
            // Posted for any found entry whose task asks for it, whether it uninstalls, resets or
            // neither.
            if (task->isNeedTurnOnSelectedFilter()) {
                platform::NotificationCenter::defaultCenter().post(
                    std::string(kTurnOnSelectedFilterAndSelectRowForFileNotificationName), nullptr,
                    {{std::string(kTurnOnSelectedFilterAndSelectRowForFileItemKey), appItem}});
            }
        }
        // Called for every task in order, with false when it had no path or no entry, and always
        // before the operation's completion.
        if (task->completionHandler()) task->completionHandler()(appItem != nullptr);
    }
    if (completion) completion();
}
