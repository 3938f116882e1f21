// Switching launch agents and application login items through the launchctl
// stand-in, which keeps launchd's job lists.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ExtTestSupport.h"
#include "extensions/EnableItemManager.h"
#include "extensions/LaunchAgentExtItem.h"
#include "extensions/LaunchAgentsExtGroup.h"
#include "extensions/LoginItemExtItem.h"
#include "extensions/LoginItemsExtGroup.h"
#include "foundation/MacOSVersion.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/LaunchServices.h"
#include "platform/LaunchdJobs.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "removal/BashTaskFactory.h"
#include "removal/CustomBashScript.h"
#include "support/SourceTree.h"
#include "ShellTaskRoutes.h"

namespace fs = std::filesystem;

namespace {

using platform::LaunchdDomain;
using platform::PlistArray;
using platform::PlistDict;
using platform::PlistValue;

// One record per started task: the argument list the built script carries, and whether the script
// asked for admin privileges.
struct TaskRun {
    std::vector<std::string> arguments;
    bool asRoot = false;
};

class EnableItemManagerTest : public ExtFixture {
protected:
    // The order matters. The task starter must be in place before any manager call, and the main
    // bundle must be set before Launch Services is invalidated so the fresh lookup sees the new
    // bundle. The system version is pinned to 10.15, which gives "-w" for login items below.
    void SetUp() override {
        ExtFixture::SetUp();
        setSystemVersion("10.15");
        // Runs each task's script with bash and the command shims, as the
        // user or (with the privileged helper's mark) as root.
        CustomBashScript::setTaskStarterForTesting([this](const BashTaskFactory& factory) {
            // The record is taken before the process runs, so a task that fails to start is still
            // counted in `runs`.
            auto text = factory.bashScript->buildScript();
            const bool asRoot = factory.bashScript->requireAdminPrivileges();
            runs.push_back({text.arguments, asRoot});
            // The script text goes to task.sh in root's physical folder and is run with bash,
            // followed by the script's own arguments.
            const std::string file = root.physical() + "/task.sh";
            std::ofstream(file) << text.text;
            platform::ProcessRequest request;
            request.program = "/bin/bash";
            request.arguments = {file};
            request.arguments.insert(request.arguments.end(), text.arguments.begin(), text.arguments.end());
            request.environment = platform::scriptEnvironment();
            // The privileged mark is added only for scripts that need admin rights, so the shims
            // can tell root's commands from the user's.
            if (asRoot) request.environment.emplace_back(std::string(platform::kPrivilegedEnvironmentMark), "1");
            request.workingDirectory = root.physical();
            auto ran = platform::runProcess(request);
            // `ok` reflects only whether the process could be run. The exit status is forced to 1
            // when failEverything is set, so a test can take the failure path while the commands
            // themselves still run.
            BashTaskExecutionResult result{ran.ok(), false, std::nullopt, std::nullopt};
            if (ran) result.exitStatus = failEverything ? 1 : ran->exitStatus;
            // The completion is posted to the main queue, not called inline, so callers must pump
            // the main queue (as answer does) to see it.
            platform::mainQueue().async([completion = factory.completion, result] { completion(result); });
        });
        platform::setCommandShimsFolder(BRISQO_TEST_SHIMS_DIR);
        // The program's bundle with its job template.
        root.write("/Brisqo.app/Contents/Info.plist",
                   platform::toXmlPropertyList(PlistDict{{"CFBundleIdentifier", "com.quorvel.Brisqo-Pro"}}));
        // The job template is copied from the source tree into the bundle's Resources, which is
        // where the sandboxed login-item switch reads it.
        std::ifstream source(brisqoSourceDir() / "resources/launchd/template.plist");
        root.write("/Brisqo.app/Contents/Resources/template.plist",
                   std::string(std::istreambuf_iterator<char>(source), {}));
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Brisqo.app"));
        platform::invalidateLaunchServicesDatabase();
    }
    // Each SetUp hook is undone before the fixture's own teardown, so the next test sees no
    // replaced starter, shim folder, main bundle or cached system version.
    void TearDown() override {
        CustomBashScript::setTaskStarterForTesting(nullptr);
        platform::setCommandShimsFolder("");
        platform::Bundle::setMainBundleForTesting(nullptr);
        platform::invalidateLaunchServicesDatabase();
        MacOSVersion::resetForTesting();
        ExtFixture::TearDown();
    }
    // Writes SystemVersion.plist under root and then clears MacOSVersion's cached value, so the
    // next query reads the new version. That is how a test switches to 10.9.5 partway through.
    void setSystemVersion(const std::string& version) {
        root.write("/System/Library/CoreServices/SystemVersion.plist",
                   platform::toXmlPropertyList(PlistDict{{"ProductVersion", version}}));
        MacOSVersion::resetForTesting();
    }
    // Collects the Label of each job in the domain's list, in list order. The dereference means
    // every job there must have a Label string.
    static std::vector<std::string> labels(LaunchdDomain domain) {
        std::vector<std::string> out;
        for (const auto& job : platform::launchdJobDictionaries(domain)) out.push_back(*platform::plistString(job, "Label"));
        return out;
    }
    // Runs the operation; the answer, once it came.
    static std::optional<bool> answer(const std::function<void(std::function<void(bool)>)>& operation) {
        std::optional<bool> result;
        operation([&](bool ok) { result = ok; });
        platform::runMainQueueUntil([&] { return result.has_value(); }, 30);
        return result;
    }
    // Creates the parent folder and writes a plist whose only key is Label. The item starts
    // disabled in the agents group.
    std::shared_ptr<LaunchAgentExtItem> agent(const std::string& path, const std::string& label) {
        root.mkdir(platform::deletingLastPathComponent(path));
        EXPECT_TRUE(platform::writePropertyList(path, PlistValue(PlistDict{{"Label", label}})));
        return GenericExtItem::initWithGroupEnableStateAndContentPath<LaunchAgentExtItem>(agents, false, path);
    }
    // The application gets the identifier "app." plus helperID, and a helper bundle carrying
    // helperID sits in Contents/Library/LoginItems. The login item is then built from the
    // application's path.
    std::shared_ptr<LoginItemExtItem> loginItem(const std::string& app, const std::string& helperID) {
        writeBundle(app, {{"CFBundleIdentifier", "app." + helperID}, {"CFBundleName", "Mover"}});
        writeBundle(app + "/Contents/Library/LoginItems/Helper.app", {{"CFBundleIdentifier", helperID}});
        return LoginItemExtItem::initSandboxedLoginItemWithGroupAndApplicationPath(loginItems, app, {});
    }
    // Where the sandboxed login-item switch writes its job file:
    // ~/Library/Caches/<identifier>.plist, as the tests check.
    std::string jobFile(const std::string& identifier) const { return home + "/Library/Caches/" + identifier + ".plist"; }

    // Every task started since SetUp (or since the last clear), in start order.
    std::vector<TaskRun> runs;
    bool failEverything = false;
    // Neither group has a content folder; items are built directly by the helpers above.
    std::shared_ptr<GenericExtGroup> agents =
        GenericExtGroup::initWithTypeAndContentPath<LaunchAgentsExtGroup>(ExtGroupTypeLaunchAgents, std::nullopt);
    std::shared_ptr<GenericExtGroup> loginItems =
        GenericExtGroup::initWithTypeAndContentPath<LoginItemsExtGroup>(ExtGroupTypeLoginItems, std::nullopt);
};

TEST_F(EnableItemManagerTest, TheUsersOwnLaunchAgentIsLoadedAndRemovedAsTheUserAlone) {
    auto& manager = EnableItemManager::sharedManager();
    const std::string path = home + "/Library/LaunchAgents/a \"b\" $(touch X).plist";
    auto item = agent(path, "com.acme.sync");

    ASSERT_EQ(answer([&](auto c) { manager.enableLaunchAgentItemWithCompletion(item, c); }), true);
    ASSERT_EQ(runs.size(), 1u);
    // Enabling loads by path with "-wF", using the physical path under root, in a single task run
    // as the user.
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"launchctl", "load", "-wF", root.phys(path)}));
    EXPECT_FALSE(runs[0].asRoot);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(labels(LaunchdDomain::User), std::vector<std::string>{"com.acme.sync"});
    // A job file in the user's own folder must not be loaded into the system domain.
    EXPECT_TRUE(labels(LaunchdDomain::System).empty()) << "the user's job reached the system domain";
    EXPECT_FALSE(fs::exists(root.physical() + "/X"));

    ASSERT_EQ(answer([&](auto c) { manager.disableLaunchAgentItemWithCompletion(item, c); }), true);
    ASSERT_EQ(runs.size(), 2u);
    // Disabling removes the job by its label rather than unloading the file by path.
    EXPECT_EQ(runs[1].arguments, (std::vector<std::string>{"launchctl", "remove", "com.acme.sync"}));
    EXPECT_FALSE(runs[1].asRoot);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(labels(LaunchdDomain::User).empty());

    // The user's job may not take a system job away by naming its label.
    ASSERT_TRUE(platform::addLaunchdJob(LaunchdDomain::System, {{"Label", "com.apple.system"}}));
    auto named = agent(home + "/Library/LaunchAgents/b.plist", "com.apple.system");
    // Marked enabled so that disable actually attempts the removal.
    named->setIsEnabled(true);
    // The removal is refused, and the system job stays in the system domain.
    EXPECT_EQ(answer([&](auto c) { manager.disableLaunchAgentItemWithCompletion(named, c); }), false);
    EXPECT_EQ(labels(LaunchdDomain::System), std::vector<std::string>{"com.apple.system"});

    // A label that launchctl could read as an option runs nothing, either way.
    auto refused = agent(home + "/Library/LaunchAgents/c.plist", "-x");
    const size_t before = runs.size();
    EXPECT_EQ(answer([&](auto c) { manager.disableLaunchAgentItemWithCompletion(refused, c); }), false);
    EXPECT_EQ(answer([&](auto c) { manager.enableLaunchAgentItemWithCompletion(refused, c); }), false);
    EXPECT_EQ(runs.size(), before);
}

// Root loads a job only from the system's folders, and only a file that root
// owns and nobody else may write, in folders only root may write; any other
// job file goes into the user's domain alone.
TEST_F(EnableItemManagerTest, RootLoadsOnlyRootsOwnJobFilesFromTheSystemFolders) {
    // Skipped unless the test runs as root, since the system job files must really be owned by
    // root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the system's job files must be root's own";
    auto& manager = EnableItemManager::sharedManager();
    const std::string daemons = "/Library/LaunchDaemons", agents = "/Library/LaunchAgents";
    // One case per job file. `spoil` changes the file after it is written. `asRoot` says whether a
    // second, root task follows the user's task and reaches the system domain. `loads` is the
    // expected answer to enable.
    struct Case {
        const char* name;
        std::string path;
        std::function<void(const std::string& physical)> spoil;  // after the file is written
        bool asRoot;
        bool loads = true;  // the stand-in does not load a job through a link
    } cases[] = {
        {"a daemon of root's", daemons + "/com.acme.d.plist", nullptr, true},
        {"an agent of root's", agents + "/com.acme.a.plist", nullptr, true},
        {"a file others may write", agents + "/com.acme.w.plist",
         [](const std::string& p) { ::chmod(p.c_str(), 0666); }, false},
        {"a file of another user", agents + "/com.acme.o.plist",
         [](const std::string& p) { ASSERT_EQ(::chown(p.c_str(), 60994, 60994), 0); }, false},
        {"a link to the user's job", agents + "/com.acme.l.plist",
         [this](const std::string& p) {
             root.write(home + "/Library/LaunchAgents/mine.plist",
                        platform::toXmlPropertyList(PlistValue(PlistDict{{"Label", "com.acme.l"}})));
             fs::remove(p);
             fs::create_symlink(root.phys(home + "/Library/LaunchAgents/mine.plist"), p);
         },
         false, false},
        {"a job file in another folder", "/Library/Shared/LaunchAgents/com.acme.f.plist", nullptr, false},
        {"a group-writable system folder", daemons + "/com.acme.g.plist",
         [](const std::string& p) { ::chmod(fs::path(p).parent_path().c_str(), 0775); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The label is the file name without its folder and extension, so ".../X.plist" gives the
        // label "X".
        const std::string label = platform::lastPathComponent(platform::deletingPathExtension(c.path));
        auto item = agent(c.path, label);
        ::chmod(root.phys(platform::deletingLastPathComponent(c.path)).c_str(), 0755);
        if (c.spoil) c.spoil(root.phys(c.path));
        runs.clear();
        ASSERT_EQ(answer([&](auto done) { manager.enableLaunchAgentItemWithCompletion(item, done); }), c.loads);
        // Every case runs the user's task first; only root-owned files in the system folders add a
        // root task.
        ASSERT_EQ(runs.size(), c.asRoot ? 2u : 1u);
        EXPECT_FALSE(runs[0].asRoot);
        if (c.asRoot) EXPECT_TRUE(runs[1].asRoot);
        const auto system = labels(LaunchdDomain::System);
        // A label appears in the system domain exactly when the case expects a root load.
        EXPECT_EQ(std::find(system.begin(), system.end(), label) != system.end(), c.asRoot);
        // Only a job that was loaded is disabled again, and disabling takes the same number of
        // tasks as enabling.
        if (c.loads) {
            runs.clear();
            ASSERT_EQ(answer([&](auto done) { manager.disableLaunchAgentItemWithCompletion(item, done); }), true);
            ASSERT_EQ(runs.size(), c.asRoot ? 2u : 1u);
            if (c.asRoot) EXPECT_TRUE(runs[1].asRoot);
        }
        ::chmod(root.phys(platform::deletingLastPathComponent(c.path)).c_str(), 0755);
    }
    // Each root-loaded job was removed by its disable, so nothing is left in the system domain.
    EXPECT_TRUE(labels(LaunchdDomain::System).empty());
}

TEST_F(EnableItemManagerTest, AnApplicationLoginItemIsSwitchedThroughAJobFileThatASuccessDeletes) {
    auto& manager = EnableItemManager::sharedManager();
    auto item = loginItem("/Applications/Mover.app", "com.acme.mover.helper");
    const std::string helper = "/Applications/Mover.app/Contents/Library/LoginItems/Helper.app";

    // Enabling writes the job file in Caches from the template, then loads it with "-w", because
    // version 10.15 is set.
    ASSERT_EQ(answer([&](auto c) { manager.enableSandboxedLoginItemWithCompletion(item, c); }), true);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments,
              (std::vector<std::string>{"launchctl", "load", "-w", root.phys(jobFile("com.acme.mover.helper"))}));
    EXPECT_FALSE(runs[0].asRoot);
    EXPECT_TRUE(item->isEnabled());
    // The job file is gone after a successful load.
    EXPECT_FALSE(platform::fileInfo(jobFile("com.acme.mover.helper")));
    auto jobs = platform::launchdJobDictionaries(LaunchdDomain::User);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(platform::plistString(jobs[0], "Label"), "com.acme.mover.helper");
    // The job's working directory is the folder that holds the helper, and its only program
    // argument is the helper application's path.
    EXPECT_EQ(platform::plistString(jobs[0], "WorkingDirectory"), "/Applications/Mover.app/Contents/Library/LoginItems");
    EXPECT_EQ(*platform::plistArray(jobs[0], "ProgramArguments"), PlistArray{helper});

    // Up to 10.9: "-wF". A failure keeps the job file and the state; a link
    // at the job file's name is replaced, not written through.
    setSystemVersion("10.9.5");
    // From here on every task reports exit status 1.
    failEverything = true;
    root.write(home + "/target.txt", "mine");
    // A symbolic link is placed where the job file will be written, pointing at a file of the
    // user's.
    ASSERT_TRUE(platform::createSymbolicLink(jobFile("com.acme.mover.helper"), home + "/target.txt"));
    EXPECT_EQ(answer([&](auto c) { manager.disableSandboxedLoginItemWithCompletion(item, c); }), false);
    ASSERT_EQ(runs.size(), 2u);
    // Index 2 of the arguments is the load flag, after "launchctl" and the subcommand.
    EXPECT_EQ(runs[1].arguments[2], "-wF");
    // A failed switch leaves the item's state unchanged.
    EXPECT_TRUE(item->isEnabled());
    auto kept = platform::fileInfo(jobFile("com.acme.mover.helper"));
    ASSERT_TRUE(kept);
    // The link was replaced by a regular file, and the failure kept that file; the file the link
    // pointed to still holds its old text.
    EXPECT_TRUE(kept->isRegular());
    EXPECT_EQ(*platform::readFile(home + "/target.txt"), "mine");
}

TEST_F(EnableItemManagerTest, ItemsThatCannotBeSwitchedAnswerNoAtOnceWithNothingWrittenOrRun) {
    auto& manager = EnableItemManager::sharedManager();
    auto unknown = loginItem("/Applications/Mover.app", "com.acme.mover.helper");
    // One identifier that matches no helper, one with a slash, and one starting with "../" — none
    // of them may produce a job file path.
    unknown->setBundleID("com.acme.nowhere");
    auto slash = loginItem("/Applications/Mover.app", "com.acme.mover.helper");
    slash->setBundleID("a/b");
    auto dots = loginItem("/Applications/Mover.app", "com.acme.mover.helper");
    dots->setBundleID("../x");
    for (const auto& item : {unknown, slash, dots}) {
        SCOPED_TRACE(*item->bundleID());
        std::optional<bool> result;
        manager.enableSandboxedLoginItemWithCompletion(item, [&](bool ok) { result = ok; });
        // The answer is already set without pumping the main queue, so these refusals complete on
        // the caller's thread.
        EXPECT_EQ(result, false);  // on the caller's thread
    }
    EXPECT_TRUE(runs.empty());
    // Not even the Caches folder was created, and no file appeared at the path the "../x"
    // identifier would have produced.
    EXPECT_FALSE(platform::fileExists(home + "/Library/Caches"));
    EXPECT_FALSE(platform::fileExists(home + "/Library/x.plist"));

    std::optional<bool> removed;
    // An empty name still answers true, through the main queue, without running any task.
    manager.removeNonSandboxedLoginItemWithNameWithCompletion("", [&](bool ok, auto) { removed = ok; });
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return removed.has_value(); }, 30));
    EXPECT_TRUE(*removed);
    EXPECT_TRUE(runs.empty());
}

}  // namespace

namespace {

// The same switches through the program's own task runner: the user's
// commands through the stored task starter, root's through the privileged
// helper, each with the launchctl stand-in.
class EnableItemManagerRealTasksTest : public ExtFixture {
protected:
    // ShellTaskRoutes is built on the fixture's root with a bundle identifier, and is released in
    // TearDown before the fixture's own teardown.
    void SetUp() override {
        ExtFixture::SetUp();
        routes = std::make_unique<ShellTaskRoutes>(root, "com.quorvel.Brisqo-Pro");
    }
    void TearDown() override {
        routes.reset();
        ExtFixture::TearDown();
    }
    // Same as the labels helper in the fixture above: each job's Label, in list order.
    static std::vector<std::string> labels(LaunchdDomain domain) {
        std::vector<std::string> out;
        for (const auto& job : platform::launchdJobDictionaries(domain)) out.push_back(*platform::plistString(job, "Label"));
        return out;
    }
    // Same as the answer helper in the fixture above: it waits up to 30 seconds and returns
    // nullopt if no answer came.
    static std::optional<bool> answer(const std::function<void(std::function<void(bool)>)>& operation) {
        std::optional<bool> result;
        operation([&](bool ok) { result = ok; });
        platform::runMainQueueUntil([&] { return result.has_value(); }, 30);
        return result;
    }
    std::unique_ptr<ShellTaskRoutes> routes;
    std::shared_ptr<GenericExtGroup> agents =
        GenericExtGroup::initWithTypeAndContentPath<LaunchAgentsExtGroup>(ExtGroupTypeLaunchAgents, std::nullopt);
};

TEST_F(EnableItemManagerRealTasksTest, ASwitchedAgentShowsItsNewStateAsSoonAsTheCommandAnswers) {
    auto& manager = EnableItemManager::sharedManager();
    const std::string path = home + "/Library/LaunchAgents/net.sampleco.reminder.plist";
    root.mkdir(platform::deletingLastPathComponent(path));
    ASSERT_TRUE(platform::writePropertyList(path, PlistValue(PlistDict{{"Label", "net.sampleco.reminder"}})));
    // The job already sits in the user's domain, and the item is created enabled to match.
    ASSERT_TRUE(platform::addLaunchdJob(LaunchdDomain::User, {{"Label", "net.sampleco.reminder"}}));
    auto item = GenericExtItem::initWithGroupEnableStateAndContentPath<LaunchAgentExtItem>(agents, true, path);

    ASSERT_EQ(answer([&](auto c) { manager.disableLaunchAgentItemWithCompletion(item, c); }), true);
    // The item's state changes as soon as the answer arrives, with no rescan.
    EXPECT_FALSE(item->isEnabled());
    EXPECT_TRUE(labels(LaunchdDomain::User).empty());

    ASSERT_EQ(answer([&](auto c) { manager.enableLaunchAgentItemWithCompletion(item, c); }), true);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(labels(LaunchdDomain::User), std::vector<std::string>{"net.sampleco.reminder"});
}

}  // namespace
