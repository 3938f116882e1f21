// The launch agents group: the four folders, the loaded jobs, the names.
#include <gtest/gtest.h>

#include <algorithm>

#include "ExtTestSupport.h"
#include "extensions/ExtScannerLaunchAgents.h"
#include "extensions/LaunchAgentExtItem.h"
#include "extensions/LaunchAgentsExtGroup.h"
#include "platform/Dispatch.h"
#include "platform/LaunchdJobs.h"
#include "platform/PropertyList.h"

namespace {

using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

class LaunchAgentsScannerTest : public ExtFixture {
protected:
    // Makes the parent folder, then writes the dictionary as a property list. A failed ASSERT_TRUE
    // in this void helper ends only the helper, not the calling test.
    void writeJob(const std::string& path, PlistDict job) const {
        root.mkdir(path.substr(0, path.rfind('/')));
        ASSERT_TRUE(platform::writePropertyList(path, PlistValue(job)));
    }
    // Builds a launch agents group for the folder, refreshes it, and pumps the main queue until
    // the completion runs or the limit passes. A timeout is reported with EXPECT, so the group is
    // still returned, possibly incomplete.
    std::shared_ptr<LaunchAgentsExtGroup> refreshedGroup(std::optional<std::string> folder) {
        auto group = GenericExtGroup::initWithTypeAndContentPath<LaunchAgentsExtGroup>(ExtGroupTypeLaunchAgents, folder);
        bool done = false;
        group->refreshWithCompletion([&] { done = true; });
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return done; }, 30));
        return group;
    }
    // Linear search by executable path that returns null when nothing matches. The static cast
    // assumes every item of this group is a LaunchAgentExtItem.
    static std::shared_ptr<LaunchAgentExtItem> find(const GenericExtGroup& group, const std::string& path) {
        for (const auto& item : group.items())
            if (item->executablePath() == path) return std::static_pointer_cast<LaunchAgentExtItem>(item);
        return nullptr;
    }
};

// The scan reads the folder passed in plus the system agents folder and both daemon folders,
// keeping only plist dictionaries. A non-dictionary plist, a hidden file, a text file and a folder
// named like a plist give no item, so exactly eight items appear. An item is enabled when a job
// with its label is loaded in the matching domain. The folders under /Library give the system
// mark, and only the system daemons folder gives the daemon mark. A job without a label still
// yields an item with an empty name.
TEST_F(LaunchAgentsScannerTest, TheFourFoldersGiveTheirJobsWithStateSystemAndDaemonMarks) {
    const std::string agents = home + "/Library/LaunchAgents";
    writeJob(agents + "/com.acme.sync.plist", {{"Label", "com.acme.sync"}, {"ProgramArguments", PlistArray{"/usr/bin/true"}}});
    writeJob(agents + "/com.apple.loaded.plist", {{"Label", "com.apple.loaded"}});
    writeJob(agents + "/com.acme.idle.plist", {{"Label", "com.acme.idle"}});
    writeBundle("/Applications/Mover.app", {{"CFBundleIdentifier", "com.acme.mover"}});
    writeJob(agents + "/com.acme.mover.plist",
             {{"Label", "com.acme.mover"}, {"ProgramArguments", "/Applications/Mover.app/Contents/MacOS/Mover"}});
    writeJob(agents + "/nolabel.plist", {{"Program", "/bin/x"}});
    root.write(agents + "/list.plist", "<plist><array/></plist>");  // not a dictionary
    root.write(agents + "/.DS_Store", "x");
    root.write(agents + "/notes.txt", "x");
    root.mkdir(agents + "/Sub.plist");
    writeJob("/Library/LaunchAgents/com.acme.sync.plist", {{"Label", "com.acme.sync"}});
    writeJob(home + "/Library/LaunchDaemons/com.acme.userd.plist", {{"Label", "com.acme.userd"}});
    writeJob("/Library/LaunchDaemons/com.acme.d.plist", {{"Label", "com.acme.d"}});
    // Jobs are registered in launchd domains before the scan; only labels with a loaded job come
    // out enabled, and the user daemon is left unloaded.
    ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::User, {{"Label", "com.acme.sync"}, {"PID", 42}}));
    ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::User, {{"Label", "com.apple.loaded"}}));
    ASSERT_TRUE(platform::addLaunchdJob(platform::LaunchdDomain::System, {{"Label", "com.acme.d"}}));

    auto group = refreshedGroup(agents);
    struct Case {
        std::string path;
        std::string name;
        std::optional<std::string> label;
        bool enabled, system, daemon;
    };
    const Case cases[] = {
        {agents + "/com.acme.sync.plist", "com.acme.sync", "com.acme.sync", true, false, false},
        // A loaded system agent shows its real state.
        {agents + "/com.apple.loaded.plist", "com.apple.loaded", "com.apple.loaded", true, false, false},
        {agents + "/com.acme.idle.plist", "com.acme.idle", "com.acme.idle", false, false, false},
        {agents + "/com.acme.mover.plist", "Mover Agent", "com.acme.mover", false, false, false},
        {agents + "/nolabel.plist", "", std::nullopt, false, false, false},
        {"/Library/LaunchAgents/com.acme.sync.plist", "com.acme.sync", "com.acme.sync", true, true, false},
        {home + "/Library/LaunchDaemons/com.acme.userd.plist", "com.acme.userd", "com.acme.userd", false, false, false},
        {"/Library/LaunchDaemons/com.acme.d.plist", "com.acme.d", "com.acme.d", true, true, true},
    };
    EXPECT_EQ(group->items().size(), std::size(cases));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto item = find(*group, c.path);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->name(), c.name);
        EXPECT_EQ(item->label(), c.label);
        EXPECT_EQ(item->bundleID(), c.label);
        EXPECT_EQ(item->isEnabled(), c.enabled);
        EXPECT_EQ(item->isSystem(), c.system);
        EXPECT_EQ(item->isDaemon(), c.daemon);
        EXPECT_TRUE(item->canBeDisabled());
    }
    // Named after the application its program lies in, with its icon.
    auto mover = find(*group, agents + "/com.acme.mover.plist");
    EXPECT_EQ(mover->mainAppPath(), "/Applications/Mover.app");
    EXPECT_EQ(mover->buildIcon(), (AppIcon{AppIcon::Kind::WorkspaceIconForFile, "/Applications/Mover.app"}));
    auto record = mover->generateRemoveDataForSending();
    ASSERT_TRUE(record);
}

// With no content folder, the scan finishes empty even though a system agent file exists, so the
// fixed folders are not read on their own.
TEST_F(LaunchAgentsScannerTest, WithoutAContentFolderTheScanCompletesEmpty) {
    writeJob("/Library/LaunchAgents/com.acme.sync.plist", {{"Label", "com.acme.sync"}});
    auto group = refreshedGroup(std::nullopt);
    EXPECT_TRUE(group->items().empty());
}

// The job list rejects a job without a label, and a later job with the same label replaces the
// earlier one in its first position. Domains are kept apart. removeLaunchdJob answers true while
// the label is present and false once it is gone; its optional result is dereferenced here on the
// assumption that it is set. A job file that is not a property list reads as an empty list.
TEST_F(LaunchAgentsScannerTest, TheJobListKeepsOneJobPerLabelAndSkipsWhatIsNotAJob) {
    using platform::LaunchdDomain;
    EXPECT_TRUE(platform::launchdJobDictionaries(LaunchdDomain::User).empty());
    EXPECT_FALSE(platform::addLaunchdJob(LaunchdDomain::User, {{"Program", "/bin/x"}}));
    ASSERT_TRUE(platform::addLaunchdJob(LaunchdDomain::User, {{"Label", "a"}, {"PID", 1}}));
    ASSERT_TRUE(platform::addLaunchdJob(LaunchdDomain::User, {{"Label", "b"}}));
    ASSERT_TRUE(platform::addLaunchdJob(LaunchdDomain::User, {{"Label", "a"}}));
    auto jobs = platform::launchdJobDictionaries(LaunchdDomain::User);
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0], (PlistDict{{"Label", "a"}}));
    EXPECT_TRUE(platform::launchdJobDictionaries(LaunchdDomain::System).empty());
    EXPECT_TRUE(*platform::removeLaunchdJob(LaunchdDomain::User, "a"));
    EXPECT_FALSE(*platform::removeLaunchdJob(LaunchdDomain::User, "a"));
    root.write(platform::launchdJobsFile(LaunchdDomain::System), "not a plist");
    EXPECT_TRUE(platform::launchdJobDictionaries(LaunchdDomain::System).empty());
}

}  // namespace
