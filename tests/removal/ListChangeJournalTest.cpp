// The list changes a removal run journals before its items move, made by the
// next run once the run was killed: only for items that are gone, and never
// more than the run's own change would be, whatever a journal says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
#include "removal/ListChangeJournal.h"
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

class ListChangeJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's identity names its data folder.
        root.write("/Applications/Brisqo Pro.app/Contents/Info.plist",
                   plist("<dict><key>CFBundleIdentifier</key><string>com.quorvel.Brisqo-Pro</string></dict>"));
        Bundle::setMainBundleForTesting(Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
        PathsGenerator::resetForTesting();
        DockChanger::GetInstance().relaunchDockIfNeededWithDelayedTasksWithCompletion(nullptr, nullptr);
        for (const auto& app : {kEditor, std::string("/Applications/Safari.app"), std::string("/Applications/Player.app")})
            root.write(app + "/Contents/Info.plist", "<plist/>");
        root.write(kHelper + "/Contents/Info.plist", "<plist/>");
        // Another application's agent, whose job file stays.
        root.write(root.home() + "/Library/LaunchAgents/net.sampleco.reminder.plist",
                   plist("<dict><key>Label</key><string>net.sampleco.reminder</string></dict>"));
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
        for (auto [domain, labels] : {std::pair{LaunchdDomain::User, std::vector<std::string>{"com.example.EditorHelper",
                                                                                              "net.sampleco.reminder"}},
                                      std::pair{LaunchdDomain::System, std::vector<std::string>{"com.example.EditorDaemon"}}}) {
            std::string jobs;
            for (const auto& label : labels) jobs += "<dict><key>Label</key><string>" + label + "</string></dict>";
            root.write(launchdJobsFile(domain), plist("<array>" + jobs + "</array>"));
        }
    }
    void TearDown() override {
        Bundle::setMainBundleForTesting(nullptr);
        PathsGenerator::resetForTesting();
    }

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
    static std::vector<Change> editorsChanges() {
        return {Change{Kind::DockTile, kEditor, "", 0}, Change{Kind::LoginItem, kEditor, "Editor", 1},
                Change{Kind::UserJob, kHelper, "com.example.EditorHelper", 0},
                Change{Kind::SystemJob, kEditor + "/Contents/Library/LaunchDaemons/d.plist", "com.example.EditorDaemon", 0}};
    }
    void moveEditorToTheTrash() const {
        std::filesystem::create_directories(root.phys(root.home() + "/.Trash"));
        std::filesystem::rename(root.phys(kEditor), root.phys(root.home() + "/.Trash/Editor.app"));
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
    EXPECT_EQ(ListChangeJournal::makeChangesLeftByInterruptedRuns(), 2);
    EXPECT_FALSE(dockHas(kEditor));
    EXPECT_TRUE(dockHas("/Applications/Safari.app") && dockHas("/Applications/Player.app"));
    EXPECT_TRUE(loginItemsHave("Editor")) << "a change noted made was made again";
    EXPECT_TRUE(loginItemsHave("Player"));
    EXPECT_FALSE(loaded(LaunchdDomain::User, "com.example.EditorHelper"));
    EXPECT_TRUE(loaded(LaunchdDomain::User, "net.sampleco.reminder"));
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
