#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The launchd jobs whose property lists a removal run takes away. A job file
// moved to the Trash or deleted leaves its job loaded (and its program
// running) until the next log-in; after the files are gone, each job whose
// file went and that is still loaded is removed from launchd, so removing an
// agent ends it as the user expects.
class LaunchdJobsOfRemovedFiles {
public:
    struct Job {
        std::string path;   // the job file (logical)
        std::string label;
    };
    // A file of the run: kept when it is a job file of a launch agents or
    // daemons folder with a usable label. Read now, while the file is there.
    void addFileOfRun(const std::string& path);
    std::vector<Job> jobs() const;

    // Of the jobs, those whose file is gone and whose label launchd still
    // has loaded: "launchctl remove" for each, in the user's domain or, for a
    // job of the system's domain, with administrator rights. The completion
    // runs once, when every request has answered (at once when none is due).
    using CommandRunner = std::function<void(std::vector<std::string> command, bool asRoot, std::function<void(bool)>)>;
    void unloadJobsOfRemovedFiles(const CommandRunner& run, std::function<void()> completion) const;

private:
    mutable std::mutex m_mutex;
    std::vector<Job> m_jobs;
};
