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
//
// An application brings jobs of its own inside its bundle: login-item helpers
// (Contents/Library/LoginItems, loaded under their bundle identifier) and job
// files (Contents/Library/LaunchAgents and LaunchDaemons). They go with the
// bundle, and so do their jobs.
class LaunchdJobsOfRemovedFiles {
public:
    struct Job {
        std::string path;   // the job file or login-item bundle (logical)
        std::string label;
    };
    // A file of the run: kept when it is a job file of a launch agents or
    // daemons folder with a usable label; an application bundle adds the jobs
    // inside it. Read now, while the file is there.
    void addFileOfRun(const std::string& path);
    std::vector<Job> jobs() const;

    // The jobs inside an application bundle, in folder order: each login-item
    // helper with a bundle identifier, each job file with a usable label.
    static std::vector<Job> jobsInsideApplication(const std::string& applicationPath);
    // Whether launchd has the label loaded in the user's / the system's domain.
    static bool isLoadedForUser(const std::string& label);
    static bool isLoadedForSystem(const std::string& label);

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
