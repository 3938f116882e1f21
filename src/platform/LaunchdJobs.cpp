/*
 * Keeps each domain's loaded launchd jobs as one array of job dictionaries in a property list
 * file. Reading needs no lock. Adding and removing take the domain file's FileChangeLock, read the
 * whole array, edit it in memory and write it back whole before the lock is released. This keeps
 * changes from other processes from being lost between the read and the write.
 */
#include "platform/LaunchdJobs.h"

#include "platform/FileChangeLock.h"
#include "platform/FileManager.h"
#include "platform/Text.h"

namespace platform {

namespace {

constexpr std::string_view kFolder = "/private/var/db/com.quorvel.brisqo.launchd";

PlistArray readJobs(LaunchdDomain domain) {
    auto value = readPropertyList(launchdJobsFile(domain));
    // A missing or unreadable file counts as no jobs, so the next change writes a fresh list.
    if (!value) return {};
    const PlistArray* array = value->asArray();
    return array ? *array : PlistArray{};
}

Result<void> writeJobs(LaunchdDomain domain, const PlistArray& jobs) {
    if (auto r = createDirectory(std::string(kFolder)); !r) return r;
    return writePropertyList(launchdJobsFile(domain), PlistValue(jobs));
}

bool hasLabel(const PlistValue& job, std::string_view label) {
    const PlistDict* dict = job.asDict();
    if (!dict) return false;
    auto own = plistString(*dict, "Label");
    return own && *own == label;
}

}  // namespace

std::string launchdJobsFile(LaunchdDomain domain) {
    return std::string(kFolder) + (domain == LaunchdDomain::System ? "/system.plist" : "/user.plist");
}

std::vector<PlistDict> launchdJobDictionaries(LaunchdDomain domain) {
    std::vector<PlistDict> jobs;
    for (const auto& job : readJobs(domain))
        if (const PlistDict* dict = job.asDict()) jobs.push_back(*dict);
    return jobs;
}

Result<void> addLaunchdJob(LaunchdDomain domain, const PlistDict& job) {
    auto label = plistString(job, "Label");
    if (!label || label->empty()) return Error{"com.quorvel.brisqo.launchd", 22, "The job has no label.", nullptr};
    // Each change reads the list another process may be changing: held
    // until the changed list is in place; a missing list is made empty first.
    if (auto r = createDirectory(std::string(kFolder)); !r) return r;
    auto changing = FileChangeLock::lock(launchdJobsFile(domain), toXmlPropertyList(PlistValue(PlistArray{})));
    if (!changing) return changing.error();
    PlistArray jobs = readJobs(domain);
    // Only the first job with the label is replaced, and it keeps its place in load order.
    for (auto& existing : jobs)
        if (hasLabel(existing, *label)) {
            existing = PlistValue(job);
            return writeJobs(domain, jobs);
        }
    jobs.push_back(PlistValue(job));
    return writeJobs(domain, jobs);
}

Result<bool> removeLaunchdJob(LaunchdDomain domain, std::string_view label) {
    // Unlike adding, removing does not create the folder first.
    auto changing = FileChangeLock::lock(launchdJobsFile(domain));
    if (!changing) return changing.error();
    PlistArray jobs = readJobs(domain);
    auto before = jobs.size();
    // Every job carrying the label is dropped, not just the first one.
    std::erase_if(jobs, [&](const PlistValue& job) { return hasLabel(job, label); });
    // When nothing matched, false is returned and the file is not written.
    if (jobs.size() == before) return false;
    if (auto r = writeJobs(domain, jobs); !r) return r.error();
    return true;
}

}  // namespace platform
