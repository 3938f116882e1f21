#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "leftovers/AppDependencyItem.h"

// The domain of the error of a job still loaded after its removal.
inline constexpr std::string_view kLaunchJobRemoverErrorDomain = "com.quorvel.launchjobremover";

// A launchd job an application brought inside its bundle (a login-item
// helper, or a job file of the bundle's own LaunchAgents or LaunchDaemons
// folder), listed in the application's "Login Items" group. Its files go
// with the bundle; removing the item ends the job, so that it does not run
// on from the Trash. It has no file of its own: its registry key is
// "#:LaunchJob:" followed by the path of the helper or job file.
class AppDependencyLaunchJobItem : public AppDependencyItem, public UnifiedRemoveLoginItem {
public:
    static constexpr const char* kPathPrefix = "#:LaunchJob:";

    // Registers itself with the program-wide registry.
    static std::shared_ptr<AppDependencyLaunchJobItem> initWithApplicationJob(std::string appPath,
                                                                              std::string jobPath,
                                                                              std::string label);

    APP_DEPENDENCY_ITEM_TYPE getType() const override { return 2; }
    std::string getPath() const override { return kPathPrefix + m_sJobPath; }
    // A helper's display name; a job file's label.
    std::string getName() const override;
    platform::WorkspaceIcon getIcon() const override;
    // Once launchd has the label loaded in neither domain.
    bool checkIsRemovedByUser() const override;

    std::optional<SessionLoginItemRecord> getSessionLoginItemRecord() const override { return std::nullopt; }
    std::string getUnifiedRemoveLoginItemName() const override { return getName(); }
    // "launchctl remove" with the label in each domain that has it loaded
    // (the system's with administrator rights); a job no longer loaded
    // counts as removed, one still loaded is a failure naming its domain.
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override;

    const std::string& appPath() const { return m_sAppPath; }
    const std::string& jobPath() const { return m_sJobPath; }
    const std::string& label() const { return m_sLabel; }

    AppDependencyLaunchJobItem(Private, std::string appPath, std::string jobPath, std::string label);

private:
    std::string m_sAppPath;
    std::string m_sJobPath;
    std::string m_sLabel;
};
