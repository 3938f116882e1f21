/*
 * Records the launchd labels of a removal run's job files while those files still exist. For
 * application bundles it also records the login-item helpers and job files inside them. A mutex
 * guards the records, so recording and reading can happen on different threads. After the pass,
 * unloadJobsOfRemovedFiles keeps only the jobs whose path is gone and checks each label against
 * launchd's user and system job lists. It then sends one "launchctl remove" per domain where the
 * label is loaded, one request after another, and runs the completion last.
 */
#include "leftovers/LaunchdJobsOfRemovedFiles.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "foundation/FileManagerUtils.h"
#include "platform/Bundle.h"
#include "platform/FileManager.h"
#include "platform/LaunchdJobs.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "platform/Text.h"

namespace {

// A label handed to launchctl as one argument: plain characters only, and
// never one that reads as an option.
bool isUsableLabel(const std::string& label) {
    // The leading-dash test comes first. A label like "-h" is made only of allowed characters, yet
    // it is refused, because launchctl would read it as an option.
    if (label.empty() || label.front() == '-') return false;
    // The lambda takes unsigned char so that a byte above 127 never reaches isalnum as a negative
    // value.
    return std::all_of(label.begin(), label.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '.' || c == '_' || c == '-';
    });
}

// Only the folder's last component is checked. This lets both a user's Library/LaunchAgents and a
// bundle's Contents/Library/LaunchDaemons match.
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
    // Each request's answer starts the next one, and the bool result is ignored, so a refused
    // request does not stop the rest. For example, with two due entries: index 0 runs, its answer
    // calls index 1, and that answer calls index 2, which equals size() and runs the completion.
    // The shared list stays alive across these asynchronous answers.
    if (index >= due->size()) {
        if (completion) completion();
        return;
    }
    const auto& [label, system] = (*due)[index];
    auto next = [due, index, run, completion](bool) { unloadFrom(due, index + 1, run, completion); };
    run({"launchctl", "remove", label}, system, std::move(next));
}

// The label of a job file of a launch agents or daemons folder, when usable.
std::optional<std::string> labelOfJobFile(const std::string& path) {
    if (!platform::equalsIgnoringCase(platform::pathExtension(path), "plist") ||
        !isJobFolder(platform::deletingLastPathComponent(path)))
        return std::nullopt;
    auto job = platform::readPropertyListDictionary(path);
    auto label = job ? platform::plistString(*job, "Label") : std::nullopt;
    if (!label || !isUsableLabel(*label)) return std::nullopt;
    return label;
}

}  // namespace

void LaunchdJobsOfRemovedFiles::addFileOfRun(const std::string& path) {
    std::vector<Job> found;
    // A job file takes precedence. A path that is not a job file is searched inside only when it
    // is an application bundle.
    if (auto label = labelOfJobFile(path)) found.push_back({path, *label});
    else if (platform::isApplication(path)) found = jobsInsideApplication(path);
    if (found.empty()) return;
    std::lock_guard lock(m_mutex);
    m_jobs.insert(m_jobs.end(), found.begin(), found.end());
}

std::vector<LaunchdJobsOfRemovedFiles::Job> LaunchdJobsOfRemovedFiles::jobsInsideApplication(
    const std::string& applicationPath) {
    std::vector<Job> jobs;
    const std::string library = applicationPath + "/Contents/Library";
    if (auto helpers = platform::contentsOfDirectory(library + "/LoginItems")) {
        for (const auto& name : *helpers) {
            const std::string helper = library + "/LoginItems/" + name;
            if (!platform::isApplication(helper)) continue;
            auto bundle = platform::Bundle::bundleWithInformationAtPath(helper);
            auto identifier = bundle ? bundle->bundleIdentifier() : std::nullopt;
            // A helper's bundle identifier serves as its label, so it must pass the same character
            // test as a label read from a job file.
            if (identifier && isUsableLabel(*identifier)) jobs.push_back({helper, *identifier});
        }
    }
    for (const char* folder : {"/LaunchAgents", "/LaunchDaemons"}) {
        auto files = platform::contentsOfDirectory(library + folder);
        if (!files) continue;
        for (const auto& name : *files) {
            const std::string file = library + folder + "/" + name;
            if (auto label = labelOfJobFile(file)) jobs.push_back({file, *label});
        }
    }
    return jobs;
}

bool LaunchdJobsOfRemovedFiles::isLoadedForUser(const std::string& label) {
    return isLoadedIn(platform::LaunchdDomain::User, label);
}

bool LaunchdJobsOfRemovedFiles::isLoadedForSystem(const std::string& label) {
    return isLoadedIn(platform::LaunchdDomain::System, label);
}

std::vector<LaunchdJobsOfRemovedFiles::Job> LaunchdJobsOfRemovedFiles::jobs() const {
    std::lock_guard lock(m_mutex);
    return m_jobs;
}

void LaunchdJobsOfRemovedFiles::unloadJobsOfRemovedFiles(const CommandRunner& run, std::function<void()> completion) const {
    std::vector<std::pair<std::string, bool>> due;  // label, in the system's domain
    for (const auto& job : jobs()) {
        if (fileExistsWithoutTraversingSymbolicLinkAtPath(job.path)) continue;  // it stayed: so does its job
        // A label loaded in both domains yields two entries, user first and then system, so it is
        // removed from each domain.
        if (isLoadedIn(platform::LaunchdDomain::User, job.label)) due.emplace_back(job.label, false);
        if (isLoadedIn(platform::LaunchdDomain::System, job.label)) due.emplace_back(job.label, true);
    }
    // With no runner, no request can be sent. The completion then runs at once, just as it does
    // when nothing is due.
    if (due.empty() || !run) {
        if (completion) completion();
        return;
    }
    unloadFrom(std::make_shared<const std::vector<std::pair<std::string, bool>>>(std::move(due)), 0, run,
               std::move(completion));
}
