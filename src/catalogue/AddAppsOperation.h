#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/AddAppTask.h"

class AppsListManager;

// Posted (default centre, no object) for a found application whose task asks
// the list view to show the selected items and the application's row; the
// user information holds the entry under "item".
inline constexpr std::string_view kTurnOnSelectedFilterAndSelectRowForFileNotificationName =
    "TurnOnSelectedFilterAndSelectRowForFile";
inline constexpr std::string_view kTurnOnSelectedFilterAndSelectRowForFileItemKey = "item";

// Applications that must have entries in the lists, one task per bundle
// path. Run by the list manager when no scan runs: when a path has no entry
// yet, a partial rescan adds all the paths, and then each task hears whether
// its application was found. Main thread.
class AddAppsOperation {
public:
    void addTask(const std::shared_ptr<AddAppTask>& task);
    void addTaskForPath(const std::optional<std::string>& path);
    void addTaskForPathAndUninstallOrResetTurnOnSelectedFilterWithCompletion(const std::optional<std::string>& path,
                                                                            bool uninstall, bool reset,
                                                                            bool turnOnSelectedFilter,
                                                                            AddAppTask::CompletionHandler completion);
    void addTaskForUninstallPathFromTrash(const std::optional<std::string>& path);

    bool isEmptyOperation() const { return m_arrTasks.empty(); }
    // The tasks, each once, in the order they were added.
    const std::vector<std::shared_ptr<AddAppTask>>& getTasks() const { return m_arrTasks; }
    std::vector<std::optional<std::string>> getPaths() const;

    // Every path has an entry (YES for none).
    static bool isContainsAppsInListManager(const std::vector<std::optional<std::string>>& paths,
                                            AppsListManager& manager);
    // Nothing for an empty operation; otherwise a partial rescan first when a
    // path has no entry, then the tasks, then the completion.
    void performForManagerWithCompletion(AppsListManager& manager, std::function<void()> completion);
    void performAfterRefindLogicWithManagerWithCompletion(AppsListManager& manager,
                                                          const std::function<void()>& completion);

private:
    std::vector<std::shared_ptr<AddAppTask>> m_arrTasks;
};
