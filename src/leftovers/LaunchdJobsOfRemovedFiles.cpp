#include "leftovers/LaunchdJobsOfRemovedFiles.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "foundation/FileManagerUtils.h"
#include "platform/LaunchdJobs.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/Text.h"

namespace {

// A label handed to launchctl as one argument: plain characters only, and
// never one that reads as an option.
bool isUsableLabel(const std::string& label) {
    if (label.empty() || label.front() == '-') return false;
    return std::all_of(label.begin(), label.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

bool isJobFolder(const std::string& folder) {
    const std::string name = platform::lastPathComponent(folder);
    return name == "LaunchAgents" || name == "LaunchDaemons";
}

bool isLoadedIn(platform::LaunchdDomain domain, const std::string& label) {
    for (const auto& job : platform::launchdJobDictionaries(domain))
        if (platform::plistString(job, "Label") == label) return true;
    return false;
}

// One request after the other, then the completion.
void unloadFrom(std::shared_ptr<const std::vector<std::pair<std::string, bool>>> due, size_t index,
                LaunchdJobsOfRemovedFiles::CommandRunner run, std::function<void()> completion) {
    if (index >= due->size()) {
        if (completion) completion();
        return;
    }
    const auto& [label, system] = (*due)[index];
    auto next = [due, index, run, completion](bool) { unloadFrom(due, index + 1, run, completion); };
    run({"launchctl", "remove", label}, system, std::move(next));
}

}  // namespace

void LaunchdJobsOfRemovedFiles::addFileOfRun(const std::string& path) {
    if (!platform::equalsIgnoringCase(platform::pathExtension(path), "plist") ||
        !isJobFolder(platform::deletingLastPathComponent(path)))
        return;
    auto job = platform::readPropertyListDictionary(path);
    auto label = job ? platform::plistString(*job, "Label") : std::nullopt;
    if (!label || !isUsableLabel(*label)) return;
    std::lock_guard lock(m_mutex);
    m_jobs.push_back({path, *label});
}

std::vector<LaunchdJobsOfRemovedFiles::Job> LaunchdJobsOfRemovedFiles::jobs() const {
    std::lock_guard lock(m_mutex);
    return m_jobs;
}

void LaunchdJobsOfRemovedFiles::unloadJobsOfRemovedFiles(const CommandRunner& run, std::function<void()> completion) const {
    std::vector<std::pair<std::string, bool>> due;  // label, in the system's domain
    for (const auto& job : jobs()) {
        if (fileExistsWithoutTraversingSymbolicLinkAtPath(job.path)) continue;  // it stayed: so does its job
        if (isLoadedIn(platform::LaunchdDomain::User, job.label)) due.emplace_back(job.label, false);
        if (isLoadedIn(platform::LaunchdDomain::System, job.label)) due.emplace_back(job.label, true);
    }
    if (due.empty() || !run) {
        if (completion) completion();
        return;
    }
    unloadFrom(std::make_shared<const std::vector<std::pair<std::string, bool>>>(std::move(due)), 0, run,
               std::move(completion));
}
