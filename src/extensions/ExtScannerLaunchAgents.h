#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/ExtScanner.h"
#include "platform/PropertyList.h"

class GenericExtGroup;

// Finds the launchd job files of the user's and the system's agent and
// daemon folders and marks those whose label launchd has loaded. One
// scanner per refresh.
class ExtScannerLaunchAgents final : public ExtScanner {
public:
    explicit ExtScannerLaunchAgents(const std::shared_ptr<GenericExtGroup>& group);

    void startScanWithDelegateWithCompletion(const std::shared_ptr<ExtScannerDelegate>& delegate,
                                             std::function<void()> completion) override;
    void scanWithCompletion(std::function<void()> completion);
    // The labels of the loaded jobs, the user's first, the system's own ones included.
    void loadLaunchdJobs();
    static void iterateOverJobsAndAddLabelsToArray(const std::vector<platform::PlistDict>& jobs,
                                                   std::vector<std::string>& labels);
    void addItem(const std::shared_ptr<GenericExtItem>& item);

    std::shared_ptr<GenericExtGroup> group() const { return m_group.lock(); }
    const std::optional<std::string>& contentPath() const { return m_contentPath; }
    void setContentPath(std::optional<std::string> path) { m_contentPath = std::move(path); }
    const std::vector<std::string>& launchdJobs() const { return m_launchdJobs; }

private:
    void scanFolder(const std::string& folder, bool isSystem, bool isDaemon);

    std::weak_ptr<ExtScannerDelegate> m_delegate;
    std::vector<std::string> m_launchdJobs;
    std::weak_ptr<GenericExtGroup> m_group;
    std::optional<std::string> m_contentPath;
};
