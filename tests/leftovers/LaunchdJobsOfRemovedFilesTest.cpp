#include <gtest/gtest.h>

#include "foundation/PathsGenerator.h"
#include "leftovers/LaunchdJobsOfRemovedFiles.h"
#include "platform/FileManager.h"
#include "platform/LaunchdJobs.h"
#include "platform/PropertyList.h"
#include "support/TempRoot.h"

namespace {

// Removing a job's file ends the job: each job whose file went and that is
// loaded is removed from its own domain; files that stayed, jobs that are not
// loaded and files that are no job files are left alone.
TEST(LaunchdJobsOfRemovedFiles, JobsWhoseFilesWentAreRemovedFromTheirDomain) {
    TempRoot root;
    const std::string home = root.home();
    auto job = [&](const std::string& path, const std::string& label) {
        ASSERT_TRUE(platform::writePropertyList(path, platform::PlistValue(platform::PlistDict{{"Label", label}})));
    };
    const std::string userAgent = home + "/Library/LaunchAgents/net.sampleco.reminder.plist";
    const std::string kept = home + "/Library/LaunchAgents/net.sampleco.kept.plist";
    const std::string idle = home + "/Library/LaunchAgents/net.sampleco.idle.plist";
    const std::string daemon = "/Library/LaunchDaemons/com.cloudco.SyncHelper.plist";
    const std::string preferences = home + "/Library/Preferences/net.sampleco.prefs.plist";
    root.mkdir(home + "/Library/LaunchAgents");
    root.mkdir("/Library/LaunchDaemons");
    root.mkdir(home + "/Library/Preferences");
    job(userAgent, "net.sampleco.reminder");
    job(kept, "net.sampleco.kept");
    job(idle, "net.sampleco.idle");
    job(daemon, "com.cloudco.SyncHelper");
    job(preferences, "net.sampleco.prefs");
    ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::User, {{"Label", "net.sampleco.reminder"}}));
    ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::User, {{"Label", "net.sampleco.kept"}}));
    ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::User, {{"Label", "net.sampleco.prefs"}}));
    ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::System, {{"Label", "com.cloudco.SyncHelper"}}));

    LaunchdJobsOfRemovedFiles jobs;
    for (const auto& path : {userAgent, kept, idle, daemon, preferences}) jobs.addFileOfRun(path);
    EXPECT_EQ(jobs.jobs().size(), 4u) << "a plist outside the job folders is no job";
    for (const auto& path : {userAgent, idle, daemon, preferences}) ASSERT_TRUE(platform::removeItem(path));

    std::vector<std::string> requests;
    bool done = false;
    jobs.unloadJobsOfRemovedFiles(
        [&](std::vector<std::string> command, bool asRoot, std::function<void(bool)> answer) {
            std::string text = asRoot ? "root:" : "user:";
            for (const auto& part : command) text += " " + part;
            requests.push_back(text);
            answer(true);
        },
        [&] { done = true; });
    EXPECT_TRUE(done);
    EXPECT_EQ(requests, (std::vector<std::string>{"user: launchctl remove net.sampleco.reminder",
                                                  "root: launchctl remove com.cloudco.SyncHelper"}));

    // Nothing due: the completion comes at once.
    LaunchdJobsOfRemovedFiles none;
    bool answered = false;
    none.unloadJobsOfRemovedFiles({}, [&] { answered = true; });
    EXPECT_TRUE(answered);
}

// An application's bundle brings its own jobs: a login-item helper (loaded
// under its bundle identifier) and a job file of the bundle's LaunchAgents.
// When the bundle goes, so do they, even when no item of the run named them;
// a helper without an identifier and a job nobody loaded ask for nothing.
TEST(LaunchdJobsOfRemovedFiles, JobsInsideARemovedApplicationAreRemovedWithIt) {
    TempRoot root;
    const std::string app = "/Applications/Sync.app";
    const std::string library = app + "/Contents/Library";
    auto plist = [&](const std::string& path, platform::PlistDict dict) {
        root.mkdir(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(platform::writePropertyList(path, platform::PlistValue(std::move(dict))));
    };
    plist(library + "/LoginItems/SyncHelper.app/Contents/Info.plist", {{"CFBundleIdentifier", std::string("com.cloudco.SyncHelper")}});
    plist(library + "/LoginItems/Nameless.app/Contents/Info.plist", {{"CFBundleName", std::string("Nameless")}});
    plist(library + "/LaunchAgents/com.cloudco.Sync.agent.plist", {{"Label", std::string("com.cloudco.Sync.agent")}});
    plist(library + "/LaunchAgents/com.cloudco.Sync.idle.plist", {{"Label", std::string("com.cloudco.Sync.idle")}});
    for (const char* label : {"com.cloudco.SyncHelper", "com.cloudco.Sync.agent"})
        ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::User, {{"Label", std::string(label)}}));

    const auto inside = LaunchdJobsOfRemovedFiles::jobsInsideApplication(app);
    std::vector<std::string> labels;
    for (const auto& job : inside) labels.push_back(job.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"com.cloudco.SyncHelper", "com.cloudco.Sync.agent", "com.cloudco.Sync.idle"}));

    LaunchdJobsOfRemovedFiles jobs;
    jobs.addFileOfRun(app);
    ASSERT_TRUE(platform::removeItem(app));
    std::vector<std::string> requests;
    jobs.unloadJobsOfRemovedFiles(
        [&](std::vector<std::string> command, bool asRoot, std::function<void(bool)> answer) {
            std::string text = asRoot ? "root:" : "user:";
            for (const auto& part : command) text += " " + part;
            requests.push_back(text);
            answer(true);
        },
        [] {});
    EXPECT_EQ(requests, (std::vector<std::string>{"user: launchctl remove com.cloudco.SyncHelper",
                                                  "user: launchctl remove com.cloudco.Sync.agent"}));
}

}  // namespace
