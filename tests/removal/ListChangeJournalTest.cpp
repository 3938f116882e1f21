// The list changes a removal run journals before its items move, made by the
// next run once the run was killed: only for items that are gone, and never
// more than the run's own change would be, whatever a journal says.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/PathsGenerator.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/LaunchdJobs.h"
#include "platform/LoginItems.h"
#include "platform/PropertyList.h"
#include "removal/BashTaskFactory.h"
#include "removal/CustomBashScript.h"
#include "removal/DockChanger.h"
#include "platform/FileChangeLock.h"
#include "removal/ListChangeJournal.h"
#include "support/StoppedLockHolder.h"
#include "support/TempRoot.h"

using namespace platform;
using Change = ListChangeJournal::Change;
using Kind = ListChangeJournal::Kind;

namespace {

// Answers the canned tasks on the main queue as the shims would: a Dock
// import loads the file into the Dock's list, "launchctl remove" drops the
// user's job.
struct TaskStandIn {
    std::vector<std::vector<std::string>> commands;
    std::mutex mutex;

    TaskStandIn() {
        CustomBashScript::setTaskStarterForTesting([this](const BashTaskFactory& factory) {
            BashScriptText script = factory.bashScript->buildScript();
            {
                std::lock_guard lock(mutex);
                commands.push_back(script.arguments);
            }
            if (script.text.rfind("defaults import com.apple.dock", 0) == 0) {
                auto imported = readPropertyList(script.arguments.at(0));
                if (imported.ok()) (void)writePropertyList(DockChanger::GetInstance().pathToDockPlist(), *imported);
            } else if (script.arguments.size() == 3 && script.arguments[0] == "launchctl" &&
                       script.arguments[1] == "remove") {
                (void)removeLaunchdJob(LaunchdDomain::User, script.arguments[2]);
            }
            BashTaskExecutionResult result{true, false, std::nullopt, 0};
            mainQueue().async([completion = factory.completion, result] { completion(result); });
        });
    }
    ~TaskStandIn() { CustomBashScript::setTaskStarterForTesting(nullptr); }
};

const std::string kEditor = "/Applications/Editor.app";
const std::string kHelper = kEditor + "/Contents/Library/LoginItems/EditorHelper.app";
// Sync stays installed; its login-item helper's job has no job file.
const std::string kSyncHelper = "/Applications/Sync.app/Contents/Library/LoginItems/SyncHelper.app";

class ListChangeJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's identity names its data folder.
        root.write("/Applications/Brisqo Pro.app/Contents/Info.plist",
                   plist("<dict><key>CFBundleIdentifier</key><string>com.quorvel.Brisqo-Pro</string></dict>"));
        Bundle::setMainBundleForTesting(Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
        PathsGenerator::resetForTesting();
        DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(nullptr, nullptr);
        for (const auto& app : {kEditor, std::string("/Applications/Safari.app"), std::string("/Applications/Player.app"),
                                std::string("/Applications/Sync.app")})
            root.write(app + "/Contents/Info.plist", "<plist/>");
        for (const auto& helper : {kHelper, kSyncHelper}) root.write(helper + "/Contents/Info.plist", "<plist/>");
        // Another application's agent, whose job file stays.
        root.write(root.home() + "/Library/LaunchAgents/net.sampleco.reminder.plist",
                   plist("<dict><key>Label</key><string>net.sampleco.reminder</string></dict>"));
        // Editor's own agent, which goes with it.
        root.write(editorsAgent(), plist("<dict><key>Label</key><string>com.example.editor.agent</string></dict>"));
        std::string tiles;
        for (const char* app : {"/Applications/Safari.app", "/Applications/Editor.app", "/Applications/Player.app"})
            tiles += std::string("<dict><key>tile-data</key><dict><key>file-data</key><dict><key>_CFURLString</key>"
                                 "<string>") + app + "</string><key>_CFURLStringType</key><integer>0</integer>"
                                 "</dict></dict></dict>";
        root.write(dockList(), plist("<dict><key>persistent-apps</key><array>" + tiles + "</array></dict>"));
        root.write(sessionLoginItemsFile(),
                   plist("<dict><key>SessionItems</key><dict><key>CustomListItems</key><array>"
                         "<dict><key>Name</key><string>Editor</string><key>Path</key><string>/Applications/Editor.app"
                         "</string><key>ID</key><integer>1</integer></dict>"
                         "<dict><key>Name</key><string>Player</string><key>Path</key><string>/Applications/Player.app"
                         "</string><key>ID</key><integer>2</integer></dict></array></dict></dict>"));
        // The loaded jobs, as launchd records them: the program it runs,
        // and the job file it was loaded from.
        auto job = [](const std::string& label, const std::string& program, const std::string& file = "") {
            return "<dict><key>Label</key><string>" + label + "</string><key>ProgramArguments</key><array><string>" +
                   program + "</string></array>" +
                   (file.empty() ? "" : "<key>JobFile</key><string>" + file + "</string>") + "</dict>";
        };
        root.write(launchdJobsFile(LaunchdDomain::User),
                   plist("<array>" + job("com.example.EditorHelper", kHelper + "/Contents/MacOS/EditorHelper") +
                         job("net.sampleco.reminder", "/usr/local/bin/reminder",
                             root.home() + "/Library/LaunchAgents/net.sampleco.reminder.plist") +
                         job("com.example.editor.agent", kEditor + "/Contents/MacOS/Editor", editorsAgent()) +
                         job("com.cloudco.SyncHelper", kSyncHelper + "/Contents/MacOS/SyncHelper") +
                         job("com.example.Stepper",
                             "/Applications/Gone.app/Contents/Library/LoginItems/S.app/../../../../../Sync.app/Contents/"
                             "MacOS/Sync") +
                         "<dict><key>Label</key><string>com.example.Bare</string></dict></array>"));
        root.write(launchdJobsFile(LaunchdDomain::System), plist("<array>" + job("com.example.EditorDaemon", "/x") + "</array>"));
    }
    void TearDown() override {
        FileChangeLock::setWaitBoundForTesting(std::nullopt);
        Bundle::setMainBundleForTesting(nullptr);
        PathsGenerator::resetForTesting();
    }
    std::string editorsAgent() const { return root.home() + "/Library/LaunchAgents/com.example.editor.agent.plist"; }

    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>\n";
    }
    static std::string dockList() { return DockChanger::GetInstance().pathToDockPlist(); }
    static std::string dataFolder() {
        return PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport().value();
    }
    // The bytes of the Dock's, the session's and launchd's lists.
    std::vector<std::string> lists() const {
        std::vector<std::string> bytes;
        for (const auto& file : {dockList(), sessionLoginItemsFile(), launchdJobsFile(LaunchdDomain::User),
                                 launchdJobsFile(LaunchdDomain::System)})
            if (auto read = readFile(file); read.ok()) bytes.push_back(*read);
            else bytes.push_back("<missing>");
        return bytes;
    }
    std::vector<std::string> journals() const {
        std::vector<std::string> names;
        if (auto all = contentsOfDirectory(dataFolder()); all.ok())
            for (const auto& name : *all)
                if (name.rfind(".lists-", 0) == 0) names.push_back(name);
        return names;
    }
    bool dockHas(const std::string& app) const { return readFile(dockList()).value().find(app) != std::string::npos; }
    bool loginItemsHave(const std::string& name) const {
        const auto items = sessionLoginItemsSnapshot();
        for (const auto& item : items.value())
            if (item.displayName == name) return true;
        return false;
    }
    static bool loaded(LaunchdDomain domain, const std::string& label) {
        for (const auto& job : launchdJobDictionaries(domain))
            if (plistString(job, "Label") == label) return true;
        return false;
    }
    // What a run of Editor journals.
    std::vector<Change> editorsChanges() const {
        return {Change{Kind::DockTile, kEditor, "", 0}, Change{Kind::LoginItem, kEditor, "Editor", 1},
                Change{Kind::UserJob, kHelper, "com.example.EditorHelper", 0},
                Change{Kind::UserJob, editorsAgent(), "com.example.editor.agent", 0},
                Change{Kind::SystemJob, kEditor + "/Contents/Library/LaunchDaemons/d.plist", "com.example.EditorDaemon", 0}};
    }
    void moveEditorToTheTrash() const {
        std::filesystem::create_directories(root.phys(root.home() + "/.Trash"));
        std::filesystem::rename(root.phys(kEditor), root.phys(root.home() + "/.Trash/Editor.app"));
        std::filesystem::rename(root.phys(editorsAgent()), root.phys(root.home() + "/.Trash/com.example.editor.agent.plist"));
    }

    TempRoot root;
    TaskStandIn tasks;
};

}  // namespace

TEST_F(ListChangeJournalTest, AKilledRunsChangesAreMadeByTheNextRunOnceItsApplicationIsGone) {
    auto journal = ListChangeJournal::begin(editorsChanges());
    ASSERT_TRUE(journal);
    ASSERT_EQ(journals().size(), 1u);
    // While its run lives the journal is that run's: nothing is taken.
    moveEditorToTheTrash();
    const auto before = lists();
    EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 0);
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(journals().size(), 1u);

    // The run is killed once the bundle is in the Trash; the login item was
    // already noted made (a later run does not make it again).
    journal->noteMade(editorsChanges()[1]);
    journal.reset();
    EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 3);
    EXPECT_FALSE(dockHas(kEditor));
    EXPECT_TRUE(dockHas("/Applications/Safari.app") && dockHas("/Applications/Player.app"));
    EXPECT_TRUE(loginItemsHave("Editor")) << "a change noted made was made again";
    EXPECT_TRUE(loginItemsHave("Player"));
    EXPECT_FALSE(loaded(LaunchdDomain::User, "com.example.EditorHelper"));
    EXPECT_FALSE(loaded(LaunchdDomain::User, "com.example.editor.agent"));
    EXPECT_TRUE(loaded(LaunchdDomain::User, "net.sampleco.reminder"));
    EXPECT_TRUE(loaded(LaunchdDomain::User, "com.cloudco.SyncHelper"));
    // The system's job is never unloaded on the word of a file the user can write.
    EXPECT_TRUE(loaded(LaunchdDomain::System, "com.example.EditorDaemon"));
    EXPECT_EQ(journals(), std::vector<std::string>{});
}

TEST_F(ListChangeJournalTest, ARunKilledBeforeItsBundleMovedLeavesTheListsAsTheyWere) {
    ListChangeJournal::begin(editorsChanges()).reset();
    const auto before = lists();
    EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 0);
    EXPECT_EQ(lists(), before);
    EXPECT_EQ(journals(), std::vector<std::string>{});
    EXPECT_TRUE(tasks.commands.empty());

    // A run that ends normally leaves nothing for the next.
    auto ended = ListChangeJournal::begin(editorsChanges());
    ended->end();
    ended.reset();
    moveEditorToTheTrash();
    EXPECT_EQ(journals(), std::vector<std::string>{});
    EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 0);
    EXPECT_EQ(lists(), before);
}

// Journals no run wrote: each record asks for more than a removed
// application's change, and none changes a list. Editor is gone, so only
// the bound holds them back.
TEST_F(ListChangeJournalTest, APlantedJournalChangesNothingBeyondWhatAGoneApplicationsChangeWould) {
    moveEditorToTheTrash();
    const std::string header = "brisqo list changes journal 1\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"an installed application's tile", header + "change\t0\tdock\t/Applications/Safari.app\t\t0\n"},
        {"a path that matches an installed tile without regard to case",
         header + "change\t0\tdock\t/applications/safari.app\t\t0\n"},
        {"a login item whose target is there", header + "change\t0\tlogin\t/Applications/Gone.app\tPlayer\t0\n"},
        {"a job whose file is still in the agents folder",
         header + "change\t0\tuser-job\t/Applications/Gone.app/Contents/Library/LoginItems/R.app\tnet.sampleco.reminder\t0\n"},
        {"a job of no job's place", header + "change\t0\tuser-job\t/Applications/Gone.app\tcom.example.EditorHelper\t0\n"},
        // Labels of jobs loaded from elsewhere: an installed application's
        // helper (no job file carries its label), a program that steps out
        // of the gone item, a record that names neither program nor file.
        {"an installed application's job label with a gone job file",
         header + "change\t0\tuser-job\t" + root.home() + "/Library/LaunchAgents/com.cloudco.SyncHelper.plist"
                  "\tcom.cloudco.SyncHelper\t0\n"},
        {"an installed application's job label with a gone helper",
         header + "change\t0\tuser-job\t/Applications/Gone.app/Contents/Library/LoginItems/SyncHelper.app"
                  "\tcom.cloudco.SyncHelper\t0\n"},
        {"a job whose program steps out of the gone helper",
         header + "change\t0\tuser-job\t/Applications/Gone.app/Contents/Library/LoginItems/S.app\tcom.example.Stepper\t0\n"},
        {"a job whose record names no program or file",
         header + "change\t0\tuser-job\t/Applications/Gone.app/Contents/Library/LoginItems/B.app\tcom.example.Bare\t0\n"},
        {"a label that reads as an option",
         header + "change\t0\tuser-job\t/Applications/Gone.app/Contents/Library/LaunchAgents/j.plist\t-w\t0\n"},
        {"a system job", header + "change\t0\tsystem-job\t/Applications/Gone.app/Contents/Library/LaunchDaemons/d.plist"
                                  "\tcom.example.EditorDaemon\t0\n"},
        {"a relative path", header + "change\t0\tdock\tApplications/Editor.app\t\t0\n"},
        {"a path with a step up", header + "change\t0\tdock\t/Applications/Gone/../Editor.app\t\t0\n"},
        {"an unknown kind", header + "change\t0\tkeychain\t/Applications/Editor.app\t\t0\n"},
        {"fields missing", header + "change\t0\tdock\t/Applications/Editor.app\n"},
        {"made before it was journaled", header + "made\t0\nchange\t0\tdock\t/Applications/Editor.app\t\t0\nmade\t0\n"},
        {"not a journal", "change\t0\tdock\t/Applications/Editor.app\t\t0\n"},
    };
    const auto before = lists();
    for (const auto& [what, text] : cases) {
        root.write(dataFolder() + "/.lists-planted.journal", text);
        EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 0) << what;
        EXPECT_EQ(lists(), before) << what;
        EXPECT_FALSE(fileInfo(dataFolder() + "/.lists-planted.journal", false)) << what << ": the journal stayed";
        if (HasFailure()) return;
    }
    // The one that was no journal is set aside, not read again.
    bool setAside = false;
    const auto names = contentsOfDirectory(dataFolder());
    for (const auto& name : names.value())
        setAside = setAside || name.rfind(".lists-planted.journal.set-aside", 0) == 0;
    EXPECT_TRUE(setAside);
    // Nor is one whose name is as long as a name may be: set aside under a
    // name cut to fit, and no later start reads it again.
    const std::string longName = ".lists-" + std::string(255 - 15, 'x') + ".journal";
    root.write(dataFolder() + "/" + longName, "not a journal\n");
    EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 0);
    EXPECT_FALSE(fileInfo(dataFolder() + "/" + longName, false));
    EXPECT_TRUE(fileInfo(dataFolder() + "/" + longName.substr(0, 255 - 10) + ".set-aside", false));
    EXPECT_TRUE(tasks.commands.empty()) << "a task ran for a planted record";
}

// A run whose list changes gave up because another process held the lists
// (a run stopped with Ctrl-Z) ends with them still due; a start that finds
// the lists still held leaves them due without waiting out the lists' bound
// (here an hour: waiting it out would hang the test), and the first start
// that finds them free makes them.
TEST_F(ListChangeJournalTest, ChangesGivenUpWhileTheListsWereHeldAreMadeByTheFirstStartThatFindsThemFree) {
    FileChangeLock::setWaitBoundForTesting(std::chrono::hours(1));
    // Held from before the run began: a holder started later would share
    // the run's open journal, and with it the journal's lock.
    std::vector<std::unique_ptr<StoppedLockHolder>> holders;
    for (const auto& list : {dockList(), sessionLoginItemsFile(), launchdJobsFile(LaunchdDomain::User)}) {
        holders.push_back(std::make_unique<StoppedLockHolder>(root.phys(list)));
        ASSERT_TRUE(holders.back()->holds()) << list;
    }
    auto journal = ListChangeJournal::begin(editorsChanges());
    ASSERT_TRUE(journal);
    moveEditorToTheTrash();
    const auto before = lists();
    journal->end();
    journal.reset();
    ASSERT_EQ(journals().size(), 1u) << "the changes still due went with the run";
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 0);
        EXPECT_EQ(lists(), before);
        EXPECT_EQ(journals().size(), 1u) << "start " << start << " dropped what was due";
    }
    EXPECT_TRUE(tasks.commands.empty()) << "a command ran for a list that was held";

    for (auto& holder : holders) holder->resume();
    EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 4);
    EXPECT_FALSE(dockHas(kEditor));
    EXPECT_TRUE(dockHas("/Applications/Safari.app") && dockHas("/Applications/Player.app"));
    EXPECT_FALSE(loginItemsHave("Editor"));
    EXPECT_TRUE(loginItemsHave("Player"));
    EXPECT_FALSE(loaded(LaunchdDomain::User, "com.example.EditorHelper"));
    EXPECT_FALSE(loaded(LaunchdDomain::User, "com.example.editor.agent"));
    EXPECT_TRUE(loaded(LaunchdDomain::User, "net.sampleco.reminder"));
    EXPECT_TRUE(loaded(LaunchdDomain::System, "com.example.EditorDaemon"));
    EXPECT_EQ(journals(), std::vector<std::string>{});
}

// A run that ends with changes not made keeps none whose item stayed: only
// what follows an item that is gone stays due.
TEST_F(ListChangeJournalTest, ARunThatEndsKeepsOnlyTheChangesOfItemsThatAreGone) {
    auto journal = ListChangeJournal::begin(editorsChanges());
    ASSERT_TRUE(journal);
    // Editor stayed; only its agent's file went.
    std::filesystem::create_directories(root.phys(root.home() + "/.Trash"));
    std::filesystem::rename(root.phys(editorsAgent()), root.phys(root.home() + "/.Trash/com.example.editor.agent.plist"));
    journal->end();
    journal.reset();
    ASSERT_EQ(journals().size(), 1u);
    // Editor goes now, by another hand: what followed it is not changed.
    std::filesystem::rename(root.phys(kEditor), root.phys(root.home() + "/.Trash/Editor.app"));
    EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 1);
    EXPECT_FALSE(loaded(LaunchdDomain::User, "com.example.editor.agent"));
    EXPECT_TRUE(dockHas(kEditor));
    EXPECT_TRUE(loginItemsHave("Editor"));
    EXPECT_TRUE(loaded(LaunchdDomain::User, "com.example.EditorHelper"));
    EXPECT_EQ(journals(), std::vector<std::string>{});
}

// What a journal says is done as the user: one another user owns or can
// write, or one in a folder another can write (or reached through a link),
// is not read, and stays as it is; the user's own in the user's own folder is.
TEST_F(ListChangeJournalTest, OnlyTheUsersOwnJournalsInAFolderNoOneElseCanWriteAreRead) {
    ListChangeJournal::begin(editorsChanges()).reset();
    moveEditorToTheTrash();
    ASSERT_EQ(journals().size(), 1u);
    const std::string folder = root.phys(dataFolder());
    const std::string file = folder + "/" + journals().front();
    struct Case {
        std::string what;
        std::function<void()> make, undo;
    };
    std::vector<Case> cases = {
        {"a journal others can write", [&] { ::chmod(file.c_str(), 0666); }, [&] { ::chmod(file.c_str(), 0600); }},
        {"a folder others can write", [&] { ::chmod(folder.c_str(), 0777); }, [&] { ::chmod(folder.c_str(), 0755); }},
        {"a folder reached through a link",
         [&] {
             std::filesystem::rename(folder, folder + ".real");
             std::filesystem::create_directory_symlink(folder + ".real", folder);
         },
         [&] {
             std::filesystem::remove(folder);
             std::filesystem::rename(folder + ".real", folder);
         }},
    };
    // Another user's journal, where the test may give one away.
    if (::geteuid() == 0)
        cases.push_back({"another user's journal", [&] { ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0); },
                         [&] { ASSERT_EQ(::chown(file.c_str(), 0, 0), 0); }});
    const auto before = lists();
    for (const auto& c : cases) {
        c.make();
        EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 0) << c.what;
        c.undo();
        EXPECT_EQ(lists(), before) << c.what;
        EXPECT_EQ(journals().size(), 1u) << c.what << ": the journal did not stay as it was";
    }
    EXPECT_TRUE(tasks.commands.empty());
    EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 4);
    EXPECT_FALSE(dockHas(kEditor));
    EXPECT_EQ(journals(), std::vector<std::string>{});
}
