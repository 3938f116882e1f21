// The removal scripts run with real /bin/bash and the command shims of the
// bundle, on a temporary root, the way the task runner runs them.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/FileFlags.h"
#include "platform/FileManager.h"
#include "platform/Process.h"
#include "platform/PropertyList.h"
#include "platform/Root.h"
#include "removal/BashTaskExecutionResult.h"
#include "removal/CompoundBashScript.h"
#include "removal/MoveToTrashUsingFinderBashScript.h"
#include "removal/MoveToTrashUsingShellBashScript.h"
#include "removal/PkillBashScript.h"
#include "removal/RemovePermanentlyBashScript.h"
#include "removal/UnlockSystemLockedFilesScript.h"
#include "RootHelperSession.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;
// The environment of this process, passed unchanged to every child that spawn starts.
extern char** environ;

namespace {

// Starts argv[0] by its path, since posix_spawn does not search PATH, with the test's environment.
// Each child is left unreaped here: tests collect it with endingSignal. A spawn that fails is
// recorded as a non-fatal test failure.
pid_t spawn(std::vector<std::string> argv) {
    std::vector<char*> args;
    // The vector is taken by value, so these pointers point into that copy, which lives until
    // posix_spawn returns. The list ends in nullptr, as exec requires.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(::posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ), 0);
    return pid;
}

// Waits until the process runs `command` (its name in /proc): past whatever
// it did before its exec. The bound is only a failure message.
bool runsCommand(pid_t pid, const std::string& command) {
    // The 30-second deadline only keeps the loop from running forever. A process that never takes
    // the name, or is gone, ends in false once it passes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        // /proc/<pid>/comm changes at exec, so until then it shows the spawner's name. For a bash
        // that sets a trap and then execs sleep, it reads "bash" until the trap is in place. A
        // vanished process leaves name empty, and polling goes on.
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        if (name == command) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Each test gets three things: a fresh work folder for the script file and the shim log, a
// TempRoot for the user "tester", and the bundle's shims as the command folder. TearDown undoes
// them in the reverse order.
class ScriptsInBash : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the platform layer at the test shims, so the commands the scripts call resolve to
        // them. TearDown clears this setting again.
        platform::setCommandShimsFolder(BRISQO_TEST_SHIMS_DIR);
        std::string tmpl = (fs::temp_directory_path() / "brisqo-work-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, hence the writable buffer. The ASSERT ends SetUp
        // when no folder could be made.
        ASSERT_TRUE(::mkdtemp(tmpl.data()));
        work = tmpl;
        root = std::make_unique<TempRoot>("tester");
    }
    void TearDown() override {
        // The root is released first, then the work folder is removed and the shims setting is
        // reset, undoing SetUp in the reverse order.
        root.reset();
        fs::remove_all(work);
        platform::setCommandShimsFolder("");
    }

    // Writes the script text over work/script.sh and runs it with /bin/bash: the file first, then
    // the script's own arguments. It runs in the work folder with the script environment, the shim
    // log path and any extra pairs. If the process cannot be run at all, that is recorded and a
    // default outcome is returned, so callers can still read its fields.
    platform::ProcessOutcome run(const BashScriptText& script,
                                 std::vector<std::pair<std::string, std::string>> env = {}) {
        std::string file = work + "/script.sh";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << script.text;
        platform::ProcessRequest request;
        request.program = "/bin/bash";
        request.arguments = {file};
        request.arguments.insert(request.arguments.end(), script.arguments.begin(), script.arguments.end());
        request.environment = platform::scriptEnvironment();
        // The shims append one JSON object per line to this file, which shimLog reads back.
        request.environment.emplace_back("BRISQO_SHIM_LOG", work + "/shims.log");
        // Extra variables come after the defaults, for example the automation-deny variable used
        // in OsascriptRunsOnlyTheSystemsOwnTexts.
        for (auto& e : env) request.environment.push_back(std::move(e));
        request.workingDirectory = work;
        auto outcome = platform::runProcess(request);
        EXPECT_TRUE(outcome);
        return outcome ? *outcome : platform::ProcessOutcome{};
    }

    // Runs a single shim directly by name, with optional standard input. It uses the same
    // environment and working folder as run, but no bash and no script file.
    platform::ProcessOutcome runShim(const std::string& name, std::vector<std::string> args,
                                     std::optional<std::string> input = std::nullopt,
                                     std::vector<std::pair<std::string, std::string>> env = {}) {
        platform::ProcessRequest request;
        request.program = std::string(BRISQO_TEST_SHIMS_DIR) + "/" + name;
        request.arguments = std::move(args);
        request.environment = platform::scriptEnvironment();
        request.environment.emplace_back("BRISQO_SHIM_LOG", work + "/shims.log");
        for (auto& e : env) request.environment.push_back(std::move(e));
        request.standardInput = std::move(input);
        request.workingDirectory = work;
        return *platform::runProcess(request);
    }

    // Each line is parsed as one JSON record. A missing log gives an empty list, and a malformed
    // line makes nlohmann::json::parse throw.
    std::vector<nlohmann::json> shimLog() {
        std::vector<nlohmann::json> out;
        std::ifstream in(work + "/shims.log");
        std::string line;
        while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
        return out;
    }

    // True when any record of that tool lists an argument exactly equal to value. Records without
    // "tool" read as "" and those without "args" are skipped.
    bool loggedArgument(const std::string& tool, const std::string& value) {
        for (const auto& r : shimLog())
            if (r.value("tool", "") == tool && r.contains("args"))
                for (const auto& a : r["args"])
                    if (a.get<std::string>() == value) return true;
        return false;
    }

    bool anyFileNamed(const std::string& folder, const std::string& name) {
        std::error_code ec;
        // Because the error_code form is used, a missing folder gives the end iterator at once and
        // so false. Only the last path component is compared, at any depth.
        for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator(); ++it)
            if (it->path().filename() == name) return true;
        return false;
    }

    // symlink_status does not follow links, so a link counts as present even when its target is
    // gone.
    bool exists(const std::string& logical) { return fs::symlink_status(root->phys(logical)).type() != fs::file_type::not_found; }
    std::string contents(const std::string& logical) {
        // A missing or unreadable file reads as an empty string.
        std::ifstream in(root->phys(logical));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // An application bundle in the root whose localized name is "Sleepy Name", started.
    pid_t launchSleeperApp() {
        const std::string bundle = "/Applications/Sleeper.app";
        // The bundle is built only once per root, so a second call starts another instance of the
        // same executable. Its Info.plist names "sleeper" as the executable and "Sleepy Name" as
        // the bundle name.
        if (!exists(bundle)) {
            root->write(bundle + "/Contents/Info.plist",
                        platform::toXmlPropertyList(platform::PlistValue(platform::PlistDict{
                            {"CFBundleName", platform::PlistValue("Sleepy Name")},
                            {"CFBundleExecutable", platform::PlistValue("sleeper")}})));
            root->mkdir(bundle + "/Contents/MacOS");
            // copy_file fails if the target exists; the exists check above keeps a second call
            // from reaching it.
            fs::copy_file("/bin/sleep", root->phys(bundle + "/Contents/MacOS/sleeper"));
        }
        pid_t pid = spawn({root->phys(bundle + "/Contents/MacOS/sleeper"), "30"});
        // Waiting for the exec means name-based lookups see "sleeper" and not the name of the test
        // process that spawned it.
        EXPECT_TRUE(runsCommand(pid, "sleeper"));
        return pid;
    }

    MoveToTrashUsingShellBashScript::User user() {
        // The user the shell-trash script acts for: this process's own uid and gid, so the files
        // the test makes belong to that user. The Trash sits under the logical home.
        return {"tester", ::getuid(), ::getgid(), "/Users/tester/.Trash"};
    }

    std::string work;
    std::unique_ptr<TempRoot> root;
};

// How the child ended: the signal, or 0 when it is still running.
int endingSignal(pid_t pid, bool wait) {
    int status = 0;
    pid_t r = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    if (r == 0) return 0;
    return WIFSIGNALED(status) ? WTERMSIG(status) : -1;
}

}  // namespace

TEST_F(ScriptsInBash, HostileNamesStayDataThroughEveryScript) {
    // The names exercise quoting in several ways: double quotes, a backslash, both forms of
    // command substitution, embedded newlines, a word alone on a line, an apostrophe and a name
    // that looks like an option.
    const std::string names[] = {
        "say \"hi\"", "back\\slash", "$(touch PWNED)", "`touch PWNED`", "new\nline",
        "EOF", "a\nEOF\nb", "it's", "-rf",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        // A fresh root and an empty shim log for each name, so the Trash numbering and
        // loggedArgument see only this name's run.
        root.reset();
        root = std::make_unique<TempRoot>("tester");
        fs::remove(work + "/shims.log");
        const std::string home = "/Users/tester";
        for (const char* folder : {"/Unlock/", "/Gone/", "/Finder/", "/Shell/"})
            root->write(home + folder + name, "data");
        // The Unlock and Gone copies get kImmutableFlags and the Finder copy only the user flag.
        // The Shell copy stays unflagged.
        ASSERT_TRUE(platform::setFileFlags(home + "/Unlock/" + name, platform::kImmutableFlags));
        ASSERT_TRUE(platform::setFileFlags(home + "/Gone/" + name, platform::kImmutableFlags));
        ASSERT_TRUE(platform::setFileFlags(home + "/Finder/" + name, platform::kUserImmutableFlag));

        RootHelperSession helper(root->physical());
        // The unlock script's steps go through the helper. Afterwards the flags must read 0, as
        // checked below.
        auto unlocked = helper.run(UnlockSystemLockedFilesScript({home + "/Unlock/" + name}, ::getuid()).buildRootSteps());
        EXPECT_TRUE(unlocked.allPerformed);
        EXPECT_EQ(unlocked.lastStatus, 0) << unlocked.log;
        EXPECT_EQ(platform::fileFlags(home + "/Unlock/" + name), 0u);

        // A compound as the root route runs it: root's typed requests, and
        // the user's own script in its turn.
        CompoundBashScript compound;
        compound.append(std::make_shared<RemovePermanentlyBashScript>(std::vector<std::string>{home + "/Gone/" + name},
                                                                      ::getuid()));
        compound.append(std::make_shared<MoveToTrashUsingFinderBashScript>(std::vector<std::string>{home + "/Finder/" + name}));
        compound.append(std::make_shared<MoveToTrashUsingShellBashScript>(std::vector<std::string>{home + "/Shell/" + name},
                                                                          user()));
        ASSERT_TRUE(compound.requireAdminPrivileges());
        // Steps with a request go to the helper one at a time. Steps without one are the user's
        // own script, run by bash, so the compound's order is kept across both routes.
        for (const auto& step : compound.buildRootSteps()) {
            if (step.request) {
                auto outcome = helper.run({step});
                EXPECT_TRUE(outcome.allPerformed);
                EXPECT_EQ(outcome.lastStatus, 0) << outcome.log;
            } else {
                auto outcome = run(step.userScript->buildScript());
                EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
                // QVERROR opens a trapped osascript error record (see
                // AnOsascriptErrorShowsANameOnOneEscapedLine), so its absence means no step
                // reported an error.
                EXPECT_EQ(outcome.standardError.find("QVERROR"), std::string::npos) << outcome.standardError;
            }
        }

        EXPECT_FALSE(exists(home + "/Gone/" + name));
        EXPECT_FALSE(exists(home + "/Finder/" + name));
        EXPECT_FALSE(exists(home + "/Shell/" + name));
        // The Finder and shell items carry the same name into the same Trash. One keeps the plain
        // name and the other is numbered.
        EXPECT_EQ(contents(home + "/.Trash/" + name), "data");
        EXPECT_EQ(contents(home + "/.Trash/" + name + " 1"), "data");  // the second arrival, no extension
        // The Finder item's physical path reached osascript as one whole argument, newlines and
        // quotes included.
        EXPECT_TRUE(loggedArgument("osascript", root->phys(home + "/Finder/" + name)));
        // No PWNED file in either tree shows that neither form of command substitution ran.
        EXPECT_FALSE(anyFileNamed(root->physical(), "PWNED"));
        EXPECT_FALSE(anyFileNamed(work, "PWNED"));
    }
}

TEST_F(ScriptsInBash, ShellTrashNamesCopiesAndNeverOverwrites) {
    const std::string trash = "/Users/tester/.Trash/";
    root->write(trash + "report.txt", "old report");
    root->write(trash + "twice.txt", "old twice");
    root->write(trash + "twice 1.txt", "old twice 1");
    root->write(trash + "data.old/kept", "old folder");
    root->write(trash + "README", "old readme");
    root->write("/Users/tester/Docs/report.txt", "new report");
    root->write("/Users/tester/Docs/twice.txt", "new twice");
    root->write("/Users/tester/Docs/data.old/inner", "new folder");
    root->write("/Applications/Tool.app/README", "new readme");
    MoveToTrashUsingShellBashScript script({"/Users/tester/Docs/report.txt", "/Users/tester/Docs/twice.txt",
                                            "/Users/tester/Docs/data.old", "/Applications/Tool.app/README"},
                                           user());
    RootHelperSession helper(root->physical());
    auto outcome = helper.run(script.buildRootSteps());
    EXPECT_TRUE(outcome.allPerformed);
    EXPECT_EQ(outcome.lastStatus, 0) << outcome.log;
    // The numbering as checked here goes as follows. A taken file name gets " N" before its
    // extension, counting past numbers already in use: "twice.txt" and "twice 1.txt" exist, so the
    // new one becomes "twice 2.txt". A folder gets the number at its end ("data.old 1"), and a
    // name with no extension just gets " 1".
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"report.txt", "old report"},   {"report 1.txt", "new report"}, {"twice.txt", "old twice"},
        {"twice 1.txt", "old twice 1"}, {"twice 2.txt", "new twice"},   {"data.old/kept", "old folder"},
        {"data.old 1/inner", "new folder"}, {"README", "old readme"},  {"README 1", "new readme"},
    };
    for (const auto& c : cases) EXPECT_EQ(contents(trash + c.name), c.expected) << c.name;

    // A missing Trash folder is made by the user, private, before root is asked.
    fs::remove_all(root->phys(trash));
    root->write("/Users/tester/Docs/again", "x");
    auto again = MoveToTrashUsingShellBashScript({"/Users/tester/Docs/again"}, user()).buildRootSteps();
    // The check comes before any helper call: building the steps alone made the missing Trash,
    // with owner-only permissions.
    EXPECT_EQ(fs::status(root->phys(trash)).permissions() & fs::perms::all, fs::perms::owner_all);
    helper.run(again);
    EXPECT_EQ(contents(trash + "again"), "x");
    // Root's move into the new Trash leaves its mode at owner-only.
    EXPECT_EQ(fs::status(root->phys(trash)).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(ScriptsInBash, RootScriptsRefuseALinkedFolderOnTheWay) {
    root->write("/Users/tester/Real/victim", "keep");
    // Link is a symbolic link to Real inside the home, so "Link/victim" reaches the real file
    // through a linked folder.
    root->symlink("/Users/tester/Link", "Real");
    // A home folder that someone other than root may write (run as root
    // here, it is handed to another user).
    if (::geteuid() == 0) ASSERT_EQ(::chown(root->phys("/Users/tester").c_str(), 60991, 60991), 0);
    RootHelperSession helper(root->physical());
    auto permanent = helper.run(RemovePermanentlyBashScript({"/Users/tester/Link/victim"}, ::getuid()).buildRootSteps());
    EXPECT_NE(permanent.log.find("refused"), std::string::npos) << permanent.log;
    auto trash = helper.run(MoveToTrashUsingShellBashScript({"/Users/tester/Link/victim"}, user()).buildRootSteps());
    EXPECT_NE(trash.log.find("refused"), std::string::npos) << trash.log;
    // Both refusals leave the file behind the link untouched.
    EXPECT_EQ(contents("/Users/tester/Real/victim"), "keep");
}

TEST_F(ScriptsInBash, KillEndsOnlyTheProcessWhoseStartTimeMatches) {
    pid_t matching = spawn({"/bin/sleep", "30"});
    pid_t stale = spawn({"/bin/sleep", "30"});
    // Bash ignores TERM and then execs sleep. An ignored signal stays ignored across exec, so the
    // sleep ignores TERM too.
    pid_t stubborn = spawn({"/bin/bash", "-c", "trap '' TERM; exec /bin/sleep 30"});
    EXPECT_TRUE(runsCommand(stubborn, "sleep"));  // its trap is set
    // A missing start time reads as 0. The ASSERT stops the test when even the matching process
    // has none.
    auto startOf = [](pid_t pid) { return platform::processStartTime(pid).value_or(0); };
    ASSERT_NE(startOf(matching), 0u);
    // Adding 1 to the stale entry's start time makes its record name a different process than the
    // one running under that pid.
    PkillBashScript script({{matching, startOf(matching)}, {stale, startOf(stale) + 1}, {stubborn, startOf(stubborn)}});
    // The user's own processes are ended with the user's rights: no
    // administrator prompt stands between Terminate and the application.
    EXPECT_FALSE(script.requireAdminPrivileges());
    auto outcome = run(script.buildScript());
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.standardError;
    EXPECT_EQ(endingSignal(matching, true), SIGTERM);
    // The stubborn process ignores TERM, so only its ending by SIGKILL shows the script went on to
    // KILL.
    EXPECT_EQ(endingSignal(stubborn, true), SIGKILL);
    EXPECT_EQ(endingSignal(stale, false), 0);  // still running: its start time was not the one given
    ::kill(stale, SIGKILL);
    endingSignal(stale, true);

    // By localized name: every running instance of that name, and nothing for an unknown name.
    pid_t first = launchSleeperApp(), second = launchSleeperApp();
    auto byName = PkillBashScript::initWithProcesses({"Sleepy Name"});
    std::vector<pid_t> named;
    for (const auto& p : byName->processPIDs()) named.push_back(p.pid);
    EXPECT_EQ(named, (std::vector<pid_t>{first, second}));
    // A lowercase spelling of the name and an unknown name both find nothing.
    EXPECT_TRUE(PkillBashScript::initWithProcesses({"sleepy name", "Nobody"})->processPIDs().empty());
    run(byName->buildScript());
    EXPECT_EQ(endingSignal(first, true), SIGTERM);
    EXPECT_EQ(endingSignal(second, true), SIGTERM);

    // Of the four texts, only the test's own pid is kept, as the size check shows: "12x", "" and
    // "999999999" are all dropped.
    auto fromTexts = PkillBashScript::initWithPIDs({std::to_string(::getpid()), "12x", "", "999999999"});
    ASSERT_EQ(fromTexts->processPIDs().size(), 1u);
    EXPECT_EQ(fromTexts->processPIDs()[0].pid, ::getpid());

    // A process of another user still needs the administrator (when this test
    // does not run as the administrator itself).
    const auto init = platform::processStartTime(1);
    // pid 1 is not this user's process when the test does not run as root. This is only checked
    // when its start time can be read.
    if (::geteuid() != 0 && init) {
        const PkillBashScript others({{1, *init}});
        EXPECT_TRUE(others.requireAdminPrivileges());
    }
}

TEST_F(ScriptsInBash, FlagsBlockThePlatformUntilTheShimClearsThem) {
    const std::string trash = "/Users/tester/.Trash";
    root->write("/Users/tester/Docs/locked.txt", "l");
    // The shim's uchg sets the user-immutable flag. trashItem then fails with EPERM and leaves the
    // flag in place, and after nouchg the same move succeeds.
    EXPECT_EQ(runShim("chflags", {"uchg", root->phys("/Users/tester/Docs/locked.txt")}).exitStatus, 0);
    auto refused = platform::trashItem("/Users/tester/Docs/locked.txt", trash);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EPERM);
    EXPECT_TRUE(platform::fileInfo("/Users/tester/Docs/locked.txt")->immutable);
    EXPECT_EQ(runShim("chflags", {"nouchg", root->phys("/Users/tester/Docs/locked.txt")}).exitStatus, 0);
    EXPECT_TRUE(platform::trashItem("/Users/tester/Docs/locked.txt", trash));

    // A locked folder keeps its items: nothing is taken out of it or removed from it.
    root->write("/Users/tester/Shut/inner.txt", "i");
    // Flagging the folder itself blocks trashing, removing and moving its entry, each with EPERM,
    // while the file stays in place.
    EXPECT_EQ(runShim("chflags", {"uchg", root->phys("/Users/tester/Shut")}).exitStatus, 0);
    EXPECT_EQ(platform::trashItem("/Users/tester/Shut/inner.txt", trash).error().code, EPERM);
    EXPECT_EQ(platform::removeItem("/Users/tester/Shut/inner.txt").error().code, EPERM);
    EXPECT_EQ(platform::moveItem("/Users/tester/Shut/inner.txt", "/Users/tester/out.txt").error().code, EPERM);
    EXPECT_TRUE(exists("/Users/tester/Shut/inner.txt"));

    // With -h the flag goes on the link itself; the target stays free.
    root->write("/Users/tester/target.txt", "t");
    root->symlink("/Users/tester/link", "target.txt");
    // "--" ends the options, so schg is read as the flag. With -h only the link carries it, so
    // removing the link fails while the target can be removed.
    EXPECT_EQ(runShim("chflags", {"-h", "--", "schg", root->phys("/Users/tester/link")}).exitStatus, 0);
    EXPECT_EQ(platform::fileFlags("/Users/tester/link"), platform::kSystemImmutableFlag);
    EXPECT_EQ(platform::fileFlags("/Users/tester/target.txt"), 0u);
    EXPECT_EQ(platform::removeItem("/Users/tester/link").error().code, EPERM);
    EXPECT_TRUE(platform::removeItem("/Users/tester/target.txt"));
    EXPECT_EQ(runShim("chflags", {"-h", "noschg", root->phys("/Users/tester/link")}).exitStatus, 0);
    EXPECT_TRUE(platform::removeItem("/Users/tester/link"));
    // An unknown flag name makes the shim exit with a nonzero status.
    EXPECT_NE(runShim("chflags", {"bogus", root->phys("/Users/tester")}).exitStatus, 0);
}

TEST_F(ScriptsInBash, PlatformTrashMovesNeverOverwrite) {
    const std::string trash = "/Users/tester/.Trash";
    root->write(trash + "/g", "old");
    root->write("/Users/tester/g", "new");
    auto moved = platform::trashItem("/Users/tester/g", trash);
    ASSERT_TRUE(moved);
    // The Trash already holds "g", and the platform numbers the arrival "g 2", where the shell
    // script's numbering would give "g 1".
    EXPECT_EQ(*moved, trash + "/g 2");
    EXPECT_EQ(contents(trash + "/g"), "old");
    EXPECT_EQ(contents(trash + "/g 2"), "new");
}

TEST_F(ScriptsInBash, OsascriptRunsOnlyTheSystemsOwnTexts) {
    root->write("/Users/tester/Docs/a.txt", "a");
    BashScriptText finder = MoveToTrashUsingFinderBashScript({"/Users/tester/Docs/a.txt"}).buildScript();

    // A refused automation permission comes back as the trap's record. The
    // refusal is a fault only the tests' variant of the shims takes.
    const std::string variant = work + "/variant-shims";
    // Each command name links to the seams shim, which honours the deny variable. The folder is
    // set only for the one run and reset right after.
    fs::create_directory(variant);
    for (const char* name : {"chflags", "defaults", "killall", "launchctl", "osascript", "sudo"})
        fs::create_symlink(BRISQO_TEST_SEAMS_SHIM, variant + "/" + name);
    platform::setCommandShimsFolder(variant);
    auto denied = run(finder, {{"BRISQO_SHIM_DENY_AUTOMATION", "Finder"}});
    platform::setCommandShimsFolder(BRISQO_TEST_SHIMS_DIR);
    // The Finder script's trap turns the refusal into a record on standard error while bash still
    // exits 0, and the item stays.
    EXPECT_EQ(denied.exitStatus, 0);
    EXPECT_NE(denied.standardError.find("QVERROR;1;-1743\nNot authorized to send Apple events to Finder.\nQVERROREND\n"),
              std::string::npos)
        << denied.standardError;
    EXPECT_TRUE(exists("/Users/tester/Docs/a.txt"));
    // The bundle's shims take no fault from the environment: Finder moves it.
    auto allowed = run(finder, {{"BRISQO_SHIM_DENY_AUTOMATION", "Finder"}});
    EXPECT_EQ(allowed.standardError.find("-1743"), std::string::npos) << allowed.standardError;
    EXPECT_FALSE(exists("/Users/tester/Docs/a.txt"));
    root->write("/Users/tester/Docs/a.txt", "a");

    // An item gone between building and running: an error inside try, as a record.
    fs::remove(root->phys("/Users/tester/Docs/a.txt"));
    auto vanished = run(finder);
    EXPECT_NE(vanished.standardError.find("QVERROR;1;-1728\n"), std::string::npos) << vanished.standardError;

    // Texts other than the ones the scripts produce are refused: each exits nonzero. rfind at
    // position 0 checks that standard error begins with the record.
    for (const char* text : {"do shell script \"touch PWNED\"\n", "tell application \"Terminal\"\nend tell\n",
                             "tell application \"Finder\"\ndelete every item\nend tell\n",
                             "try\nend try\n"}) {
        auto other = runShim("osascript", {"-"}, std::string(text));
        EXPECT_NE(other.exitStatus, 0) << text;
        EXPECT_EQ(other.standardError.rfind("QVERROR;1;-2741\n", 0), 0u) << other.standardError;
    }
    EXPECT_FALSE(anyFileNamed(work, "PWNED"));
    // The last record holds the last text, so a refused script is still logged with its standard
    // input.
    auto logged = shimLog();
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged.back()["stdin"], "try\nend try\n");
}

// An osascript error names what it was given. A name with a newline, ESC and
// a byte that is not UTF-8 comes out escaped on the message's one line: the
// trap's record keeps its three lines and reads back as one error, and the
// error of a script without a trap stays one line.
TEST_F(ScriptsInBash, AnOsascriptErrorShowsANameOnOneEscapedLine) {
    // said uses a typographic apostrophe and shows the newline, ESC and the 0xff byte as escape
    // text.
    const std::string name = "Odd\nName\x1b[2J\xff", said = "Can’t get login item \"Odd\\nName\\x1b[2J\\xff\".";
    const std::string deletion = "tell application \"System Events\"\ndelete login item (item 1 of argv)\nend tell\n";
    // The trap logs a three-line record, which osascript writes to standard error.
    const std::string trapped = "on run argv\ntry\n" + deletion +
                                "on error errorMessage number errorNumber\n"
                                "   log (\"QVERROR;1;\" & errorNumber & \"\n\" & errorMessage & \"\nQVERROREND\")\n"
                                "end try\nend run\n";
    auto record = runShim("osascript", {"-", name}, trapped);
    EXPECT_EQ(record.exitStatus, 0) << record.standardError;
    EXPECT_EQ(record.standardError, "QVERROR;1;-1728\n" + said + "\nQVERROREND\n");
    // The record parses back as exactly one error, with its code and the escaped message.
    auto errors = errorsFromBashTaskOutputText(record.standardError);
    ASSERT_TRUE(errors.has_value()) << record.standardError;
    ASSERT_EQ(errors->size(), 1u);
    EXPECT_EQ((*errors)[0].code, -1728);
    EXPECT_EQ((*errors)[0].message, said);

    // Without a trap, osascript itself fails, and the error comes out as a single "execution
    // error" line.
    auto untrapped = runShim("osascript", {"-", name}, "on run argv\n" + deletion + "end run\n");
    EXPECT_NE(untrapped.exitStatus, 0);
    EXPECT_EQ(untrapped.standardError, "execution error: " + said + " (-1728)\n");
}

TEST_F(ScriptsInBash, DefaultsKillallLaunchctlAndSudo) {
    const std::string dock = "/Users/tester/Library/Preferences/com.apple.dock.plist";
    platform::PlistValue prefs(platform::PlistDict{{"tilesize", platform::PlistValue(48)}});
    root->write("/tmp/dock-in.plist", platform::toXmlPropertyList(prefs));
    // defaults import writes the dictionary to the user's dock preferences file, read back and
    // compared below.
    EXPECT_EQ(runShim("defaults", {"import", "com.apple.dock", root->phys("/tmp/dock-in.plist")}).exitStatus, 0);
    auto stored = platform::readPropertyList(dock);
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, prefs);
    root->write("/tmp/not-a-plist", "<<<");
    EXPECT_NE(runShim("defaults", {"import", "com.apple.dock", root->phys("/tmp/not-a-plist")}).exitStatus, 0);
    EXPECT_NE(runShim("defaults", {"import", "com.apple.dock", root->phys("/tmp/missing")}).exitStatus, 0);
    EXPECT_EQ(*platform::readPropertyList(dock), prefs);

    // killall signals the processes of that name, and only those.
    std::string name = "bsq" + std::to_string(::getpid() % 100000);
    fs::copy_file("/bin/sleep", work + "/" + name);
    pid_t named = spawn({work + "/" + name, "30"});
    pid_t other = spawn({"/bin/sleep", "30"});
    EXPECT_TRUE(runsCommand(named, name) && runsCommand(other, "sleep"));
    EXPECT_EQ(runShim("killall", {name}).exitStatus, 0);
    EXPECT_EQ(endingSignal(named, true), SIGTERM);
    // The other sleep is still running, so killall signalled only the processes of that name.
    EXPECT_EQ(endingSignal(other, false), 0);
    ::kill(other, SIGKILL);
    endingSignal(other, true);
    // With no process of that name left, killall fails.
    EXPECT_NE(runShim("killall", {name}).exitStatus, 0);

    // A running application by its localized name.
    pid_t app = launchSleeperApp();
    // killall also finds an application by its localized bundle name, not only by its command
    // name.
    EXPECT_EQ(runShim("killall", {"Sleepy Name"}).exitStatus, 0);
    EXPECT_EQ(endingSignal(app, true), SIGTERM);

    EXPECT_EQ(runShim("launchctl", {"unload", "-w", "/Library/LaunchAgents/x.plist"}).exitStatus, 0);
    // launchctl is only recorded: its plist path appears among the logged arguments.
    EXPECT_TRUE(loggedArgument("launchctl", "/Library/LaunchAgents/x.plist"));

    auto sudo = runShim("sudo", {"-n", "/usr/bin/id", "-u"});
    // The sudo shim runs id -u under the test's own uid, and every logged record carries that same
    // uid.
    EXPECT_EQ(sudo.standardOutput, std::to_string(::getuid()) + "\n");
    for (const auto& r : shimLog()) EXPECT_EQ(r["uid"], ::getuid());
}
