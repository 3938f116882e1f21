// Shell tasks on both routes, with real bash: the user route through the
// stored task starter, the root route through the privileged helper started
// by a stand-in for its launcher.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "foundation/AppNotification.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Process.h"
#include "platform/ProcessTable.h"
#include "platform/PropertyList.h"
#include "platform/SheetPresenter.h"
#include "platform/Root.h"
#include "removal/AppleScriptsManager2.h"
#include "removal/BashSudoLauncher.h"
#include "removal/BashTask.h"
#include "removal/BashTaskFactory.h"
#include "removal/BashTasksManager.h"
#include "removal/CompoundBashScript.h"
#include "removal/RootHelperProtocol.h"
#include "RootHelperSession.h"
#include "ShellTaskRoutes.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;
// Handed to posix_spawn so the spawned program inherits the test's environment.
extern char** environ;

namespace {

// The bundle id the routes are set up with; it also names the scripts folder under the home's
// Application Scripts, where the installed starter is looked for.
constexpr const char* kBundleId = "com.quorvel.brisqo.tests";

// A script with fixed text and arguments; the admin flag alone decides whether a task built from
// it takes the root route.
class TextScript : public BashScript {
public:
    TextScript(std::string text, std::vector<std::string> arguments = {}, bool admin = false)
        : m_text{std::move(text), std::move(arguments)}, m_admin(admin) {}
    bool requireAdminPrivileges() const override { return m_admin; }
    bool allowBackgroundBuild() const override { return true; }
    // Returns by value, so every build hands back the same text and arguments.
    BashScriptText buildScript() override { return m_text; }

private:
    BashScriptText m_text;
    bool m_admin;
};

// A root task of typed requests, as the removal scripts build them.
class RequestScript : public BashScript {
public:
    // A script with no text whose root work is only the typed requests it is given.
    explicit RequestScript(std::vector<RootHelperProtocol::Request> requests) : m_requests(std::move(requests)) {}
    bool requireAdminPrivileges() const override { return true; }
    bool allowBackgroundBuild() const override { return true; }
    BashScriptText buildScript() override { return {}; }
    // Each request becomes one step, in the order given, with a null second member.
    std::vector<RootStep> buildRootSteps() override {
        std::vector<RootStep> steps;
        for (const auto& r : m_requests) steps.push_back({r, nullptr});
        return steps;
    }

private:
    std::vector<RootHelperProtocol::Request> m_requests;
};

// Builds a Remove request for the given paths; the id is left as the request's default.
RootHelperProtocol::Request removal(std::vector<std::string> paths) {
    RootHelperProtocol::Request r;
    r.operation = RootHelperProtocol::Operation::Remove;
    r.paths = std::move(paths);
    return r;
}

// PR_GET_DUMPABLE reads 1 while the process may be traced and dump core; the root-route test
// expects it off once a helper has run.
bool dumpable() { return ::prctl(PR_GET_DUMPABLE) == 1; }

// Whether a privileged helper started by this process still runs.
bool helperRunning() {
    // With an error code, a /proc that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // The command name sits between the first '(' and the last ')', found from the right
        // because a name may itself hold ')'; the kernel keeps only its first 15 characters, which
        // is the name compared.
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos ||
            line.substr(open + 1, close - open - 1) != "brisqo-root-hel")
            continue;
        // Skipping ") " leaves the state letter then the parent pid; a zombie still has a stat
        // entry, so state "Z" is not counted as running.
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        if (rest >> state >> parent && parent == ::getpid() && state != "Z") return true;
    }
    return false;
}

// Whether a privileged helper started by this process holds a pidfd.
bool helperHoldsAPidfd() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || line.substr(open + 1, close - open - 1) != "brisqo-root-hel")
            continue;
        std::istringstream rest(line.substr(close + 2));
        std::string state;
        pid_t parent = 0;
        if (!(rest >> state >> parent) || parent != ::getpid()) continue;
        for (const auto& fd : fs::directory_iterator(entry.path() / "fd", ec))
            if (fs::read_symlink(fd.path(), ec).string() == "anon_inode:[pidfd]") return true;
    }
    return false;
}

// A knowledge-base script: its text names paths literally.
class KnowledgeBaseLikeScript : public TextScript {
public:
    using TextScript::TextScript;
    bool confineToRoot() const override { return true; }
};

// Collects outcomes on the main queue.
struct Outcomes {
    std::vector<BashTaskExecutionResult> results;
    std::function<void(BashTaskExecutionResult)> sink() {
        return [this](BashTaskExecutionResult r) { results.push_back(std::move(r)); };
    }
};

// A missing stat file means the process is gone; an unreaped child keeps its entry in state 'Z',
// which also counts as gone. The size check keeps line[close + 2] in range.
bool processGone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return true;
    std::string line;
    std::getline(stat, line);
    auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

class ShellTasks : public ::testing::Test {
protected:
    // Every test gets a fresh temporary root and routes built on it, and copies of the routes'
    // work folder, prompt log and refuse file paths.
    void SetUp() override {
        root = std::make_unique<TempRoot>("tester");
        routes = std::make_unique<ShellTaskRoutes>(*root, kBundleId);
        work = routes->work;
        prompts = routes->prompts;
        refuse = routes->refuse;
    }
    void TearDown() override {
        // The routes are built on *root, so they must go before the root does.
        routes.reset();
        root.reset();
    }

    // Runs through the shared manager and returns the task so a test can inspect it, for instance
    // its script folder after a time-out.
    std::shared_ptr<BashTask> startTask(std::string text, Outcomes* outcomes, std::vector<std::string> args = {},
                                        bool admin = false, std::optional<double> timeout = std::nullopt) {
        BashTaskFactory factory(std::make_shared<TextScript>(std::move(text), std::move(args), admin));
        if (outcomes) factory.completion = outcomes->sink();
        factory.timeout = timeout;
        auto task = BashTask::make(factory);
        BashTasksManager::shared().run(task);
        return task;
    }
    // Starts through the factory, so no task is returned; used for root requests.
    void startRequests(std::vector<RootHelperProtocol::Request> requests, Outcomes* outcomes) {
        BashTaskFactory factory(std::make_shared<RequestScript>(std::move(requests)));
        if (outcomes) factory.completion = outcomes->sink();
        factory.start();
    }
    // Every task is over and has reported: a task may be over just before
    // its outcome, already queued, reaches the main queue.
    static bool allOver(double seconds = 30) {
        // False when tasks are still running after the given seconds.
        if (!platform::runMainQueueUntil([] { return BashTasksManager::shared().runningTaskCount() == 0; }, seconds))
            return false;
        // Runs outcomes already queued, so a check made next sees every report.
        platform::drainMainQueue();
        return true;
    }
    // phys turns a path inside the temporary root into its place on disk.
    std::string installedStarter() const {
        return root->phys(root->home() + "/Library/Application Scripts/" + kBundleId + "/startSeparateTask3.scpt");
    }
    size_t promptCount() const { return routes->promptCount(); }

    std::unique_ptr<TempRoot> root;
    std::unique_ptr<ShellTaskRoutes> routes;
    std::string work, prompts, refuse;
};

// --- the user route ---

TEST_F(ShellTasks, ATaskStartedTwiceRunsOnceAndTellsItsListenerOnce) {
    struct Listener : BashTaskListener {
        std::atomic<int> started{0}, finished{0};
        void bashTaskDidStart(const std::shared_ptr<BashTask>&) override { ++started; }
        void bashTaskDidFinish(const std::shared_ptr<BashTask>&) override { ++finished; }
    };
    auto listener = std::make_shared<Listener>();
    Outcomes outcomes;
    BashTaskFactory factory(std::make_shared<TextScript>("echo run >> \"$1\"", std::vector<std::string>{work + "/runs"}));
    factory.completion = outcomes.sink();
    auto task = BashTask::make(factory);
    // The second start on the same task must be ignored: one run, one start and one finish for the
    // listener.
    task->start(listener);
    task->start(listener);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return listener->finished == 1; }, 30));
    // Draining after the first finish lets a second, wrongly queued finish or outcome show up in
    // the counts below.
    platform::drainMainQueue();
    EXPECT_EQ(listener->started, 1);
    // One "run" line proves the script ran once, as each run appends one.
    EXPECT_EQ(readWholeFile(work + "/runs"), "run\n");
    ASSERT_EQ(outcomes.results.size(), 1u);
    EXPECT_TRUE(outcomes.results[0].taskPerformed);
}

TEST_F(ShellTasks, AFactoryWithoutACompletionStillRuns) {
    // The factory is a temporary gone right after start, so the task must carry on without it or
    // any completion.
    BashTaskFactory(std::make_shared<TextScript>("touch -- \"$1\"", std::vector<std::string>{work + "/ran"})).start();
    ASSERT_TRUE(allOver());
    EXPECT_TRUE(fs::exists(work + "/ran"));
}

TEST_F(ShellTasks, AQuickScriptReportsPerformedWithItsExitStatusAndTheErrorsOfItsOutput) {
    Outcomes outcomes;
    // The records go to standard error with plain output between them on standard output; both are
    // found, so standard error is among the output that is parsed.
    startTask("printf 'QVERROR;1;-1743\\nfirst\\nQVERROREND\\n' >&2\n"
              "echo 'plain output'\n"
              "printf 'QVERROR;1;12\\nsecond\\nQVERROREND\\n' >&2\n",
              &outcomes);
    ASSERT_TRUE(allOver());
    ASSERT_EQ(outcomes.results.size(), 1u);
    const auto& r = outcomes.results[0];
    EXPECT_TRUE(r.taskPerformed);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitStatus, 0);
    ASSERT_TRUE(r.errors.has_value());
    ASSERT_EQ(r.errors->size(), 2u);
    EXPECT_EQ((*r.errors)[0].code, -1743);
    EXPECT_EQ((*r.errors)[0].message, "first");
    EXPECT_EQ((*r.errors)[1].code, 12);
    EXPECT_FALSE(fs::exists(installedStarter())) << "the installed starter goes after each run";
}

TEST_F(ShellTasks, AFailingStepGivesItsExitStatusOnBothRoutes) {
    Outcomes user, admin;
    startTask("exit 3", &user);
    // Root cannot clear the flags of an item that is not there: status 1.
    RootHelperProtocol::Request clear;
    clear.operation = RootHelperProtocol::Operation::ClearFlags;
    clear.flags = 2;
    clear.paths = {"/Nowhere/item"};
    startRequests({clear}, &admin);
    ASSERT_TRUE(allOver());
    ASSERT_EQ(user.results.size(), 1u);
    ASSERT_EQ(admin.results.size(), 1u);
    EXPECT_TRUE(user.results[0].taskPerformed);
    EXPECT_EQ(user.results[0].exitStatus, 3);
    EXPECT_TRUE(admin.results[0].taskPerformed);
    EXPECT_EQ(admin.results[0].exitStatus, 1);
    EXPECT_FALSE(admin.results[0].errors.has_value()) << "root tasks carry no parsed errors";
}

TEST_F(ShellTasks, ATimeOutIsReportedOnceAndTheFolderGoesOnlyWhenTheScriptEnds) {
    Outcomes outcomes;
    // A 0.3 time-out against a two-second sleep: the time-out fires well before the script reaches
    // the touch.
    auto task = startTask("sleep 2; touch -- \"$1\"", &outcomes, {work + "/ended"}, false, 0.3);
    // Waits only for the first outcome, not for the task to be over, so the checks below run while
    // the script still sleeps.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return !outcomes.results.empty(); }, 30));
    EXPECT_TRUE(outcomes.results[0].timedOut);
    EXPECT_TRUE(outcomes.results[0].taskPerformed);
    EXPECT_FALSE(fs::exists(work + "/ended")) << "the script is left running";
    ASSERT_TRUE(task->shellScriptFolder().has_value());
    EXPECT_TRUE(fs::exists(*task->shellScriptFolder()));
    // The task counts as running until the script itself ends, which is why the mark exists and
    // the folder is gone afterwards.
    ASSERT_TRUE(allOver());
    EXPECT_TRUE(fs::exists(work + "/ended"));
    EXPECT_FALSE(fs::exists(*task->shellScriptFolder()));
    // The script's later end reports nothing more: still one outcome.
    EXPECT_EQ(outcomes.results.size(), 1u);
}

TEST_F(ShellTasks, AStarterLeftFromBeforeIsUsedAndRemoved) {
    // An installed starter that leaves a mark and then starts as ours does.
    fs::create_directories(fs::path(installedStarter()).parent_path());
    // The mark line goes before the real starter source from the build, so the left starter still
    // starts tasks and shows it was used.
    std::ofstream(installedStarter()) << "touch -- '" << work << "/old-starter'\n"
                                      << readWholeFile(BRISQO_TEST_STARTER_SOURCE);
    Outcomes outcomes;
    startTask("exit 0", &outcomes);
    ASSERT_TRUE(allOver());
    ASSERT_EQ(outcomes.results.size(), 1u);
    EXPECT_TRUE(outcomes.results[0].taskPerformed);
    EXPECT_TRUE(fs::exists(work + "/old-starter"));
    EXPECT_FALSE(fs::exists(installedStarter()));
}

// Makes a folder unwritable even for root (the kernel's immutable attribute,
// which root may set) or, for a user, by its mode. False when neither holds.
bool makeUnwritable(const std::string& folder, bool on) {
    // Root ignores mode bits, so for root the immutable attribute is used; it is read, changed and
    // written back so the folder's other flags stay as they were.
    if (::geteuid() == 0) {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        // A folder that cannot be opened, or flags that cannot be read or set, give false and the
        // caller skips.
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }
    // For a user, 0500 takes away write permission and 0700 restores full owner access.
    return ::chmod(folder.c_str(), on ? 0500 : 0700) == 0;
}

TEST_F(ShellTasks, AnUnwritableScriptsFolderAsksTheDelegateAndWithoutOneTheTaskIsNotPerformed) {
    // Records each folder it is asked about and always refuses access.
    struct Delegate : AppleScriptsManager2Delegate {
        std::vector<std::string> asked;
        void appleScriptsManagerNeedAccessToScriptsFolderWithFolder(const std::string& folder,
                                                                   std::function<void(bool)> handler) override {
            asked.push_back(folder);
            handler(false);
        }
    };
    const std::string folder = fs::path(installedStarter()).parent_path().string();
    fs::create_directories(folder);
    if (!makeUnwritable(folder, true)) GTEST_SKIP() << "this file system cannot make a folder unwritable";
    auto delegate = std::make_shared<Delegate>();
    Outcomes asked, alone;
    BashTaskFactory withDelegate(std::make_shared<TextScript>("touch -- \"$1\"", std::vector<std::string>{work + "/ran"}));
    withDelegate.completion = asked.sink();
    withDelegate.delegate = delegate;
    withDelegate.start();
    // Waiting between the two tasks keeps the refused task with a delegate apart from the one
    // without.
    ASSERT_TRUE(allOver());
    startTask("touch -- \"$1\"", &alone, {work + "/ran"});
    ASSERT_TRUE(allOver());
    // Writable again before any ASSERT can end the test, so the temporary root can still be
    // removed.
    makeUnwritable(folder, false);
    ASSERT_EQ(delegate->asked.size(), 1u);
    // The delegate is asked about the folder's path as seen inside the root, not its place on
    // disk.
    EXPECT_EQ(delegate->asked[0], root->home() + "/Library/Application Scripts/" + kBundleId);
    ASSERT_EQ(asked.results.size(), 1u);
    ASSERT_EQ(alone.results.size(), 1u);
    EXPECT_FALSE(asked.results[0].taskPerformed);
    EXPECT_FALSE(alone.results[0].taskPerformed);
    // Neither task ran its script, as the file would otherwise exist.
    EXPECT_FALSE(fs::exists(work + "/ran"));
}

// --- the root route ---

TEST_F(ShellTasks, ARunsRootTasksShareOneHelperThatEndsWithTheRun) {
    for (const char* name : {"/Docs/one", "/Docs/two", "/Docs/three"}) root->write(name, "x");
    auto launcher = BashTasksManager::shared().sudoLauncher();
    // While this hold lives, root tasks share one helper; resetting it ends the run.
    auto hold = launcher->holdForRun();
    Outcomes outcomes;
    std::vector<int> order;
    // Order and outcomes are shared by reference; i is captured by value so each completion
    // records its own number.
    auto start = [&](int i, std::string path) {
        BashTaskFactory factory(std::make_shared<RequestScript>(std::vector{removal({std::move(path)})}));
        factory.completion = [&order, &outcomes, i](BashTaskExecutionResult r) {
            order.push_back(i);
            outcomes.results.push_back(r);
        };
        factory.start();
    };
    start(1, "/Docs/one");
    ASSERT_TRUE(allOver());
    // The program cannot be traced or have its descriptors copied once a helper was up.
    EXPECT_FALSE(dumpable());
    start(2, "/Docs/two");
    ASSERT_TRUE(allOver());
    // Completions arrive in start order.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    for (const auto& r : outcomes.results) {
        EXPECT_TRUE(r.taskPerformed);
        EXPECT_EQ(r.exitStatus, 0);
    }
    EXPECT_FALSE(fs::exists(root->phys("/Docs/one")));
    EXPECT_FALSE(fs::exists(root->phys("/Docs/two")));
    // The prompt log holds a single line: both tasks of the run were served after one prompt.
    EXPECT_EQ(readWholeFile(prompts), "Brisqo Pro wants to make changes.\n");

    // The run ends: so does its helper, and the next root task asks again.
    hold.reset();
    // After the hold goes, the helper must exit without any task asking it to.
    ASSERT_TRUE(platform::runMainQueueUntil([] { return !helperRunning(); }, 30)) << "the helper outlived its run";
    EXPECT_FALSE(dumpable()) << "the program became dumpable again";
    start(3, "/Docs/three");
    ASSERT_TRUE(allOver());
    EXPECT_TRUE(outcomes.results.back().taskPerformed);
    EXPECT_FALSE(fs::exists(root->phys("/Docs/three")));
    // The third task had to prompt again, as its run's helper had ended: two prompts in all.
    EXPECT_EQ(promptCount(), 2u);
    // Outside any run the helper ends as soon as its tasks are done.
    ASSERT_TRUE(platform::runMainQueueUntil([] { return !helperRunning(); }, 30));
}

TEST_F(ShellTasks, ARefusedPromptReportsEveryWaitingTaskAndTheNextTaskPromptsAgain) {
    // While the refuse file exists the prompt is refused; it is removed below to let the fourth
    // task through.
    std::ofstream(refuse) << "";
    root->write("/Docs/kept", "x");
    Outcomes outcomes;
    // Three tasks wait together on one prompt, so all three hear its refusal and only one prompt
    // is shown.
    for (int i = 0; i < 3; ++i) startRequests({removal({"/Docs/kept"})}, &outcomes);
    ASSERT_TRUE(allOver());
    ASSERT_EQ(outcomes.results.size(), 3u);
    for (const auto& r : outcomes.results) {
        EXPECT_FALSE(r.taskPerformed);
        // No status at all: nothing ran for a refused task.
        EXPECT_FALSE(r.exitStatus.has_value());
    }
    EXPECT_TRUE(fs::exists(root->phys("/Docs/kept")));
    EXPECT_EQ(promptCount(), 1u);
    fs::remove(refuse);
    Outcomes fourth;
    startRequests({removal({"/Docs/kept"})}, &fourth);
    ASSERT_TRUE(allOver());
    ASSERT_EQ(fourth.results.size(), 1u);
    EXPECT_TRUE(fourth.results[0].taskPerformed);
    EXPECT_FALSE(fs::exists(root->phys("/Docs/kept")));
    EXPECT_EQ(promptCount(), 2u);
}

TEST_F(ShellTasks, HostileNamesReachRootAsDataAndRootRunsNoText) {
    // Each name would run a command, break a line, read as an option or unbalance quotes if it
    // were ever used as shell text; each is created as a real file.
    const std::vector<std::string> hostile{"$(touch PWNED)", "`touch PWNED`", "; touch PWNED", "a\nb", "-rf", "\"'\\"};
    std::vector<std::string> paths;
    for (const auto& h : hostile) {
        root->write("/Docs/" + h, "x");
        paths.push_back("/Docs/" + h);
    }
    root->write("/Docs/kept", "x");
    Outcomes outcomes, text;
    startRequests({removal(paths)}, &outcomes);
    // A root task with only a text has nothing root would do: not performed, never run.
    startTask("touch -- \"$1\"", &text, {work + "/ran"}, true);
    ASSERT_TRUE(allOver());
    ASSERT_EQ(outcomes.results.size(), 1u);
    EXPECT_EQ(outcomes.results[0].exitStatus, 0);
    for (const auto& h : hostile) EXPECT_FALSE(fs::exists(root->phys("/Docs/" + h))) << h;
    EXPECT_TRUE(fs::exists(root->phys("/Docs/kept")));
    ASSERT_EQ(text.results.size(), 1u);
    EXPECT_FALSE(text.results[0].taskPerformed);
    EXPECT_FALSE(fs::exists(work + "/ran"));
    // The places a stray touch from shell text could land: the root on disk, the work folder and
    // the test's current folder.
    for (const auto& where : {root->physical(), work, fs::current_path().string()})
        EXPECT_FALSE(fs::exists(where + "/PWNED")) << where;
}

TEST_F(ShellTasks, ARootTaskInProgressAtTerminationFinishesFirst) {
    // Skipped unless root, since reading the helper's descriptors needs privilege.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the helper's descriptors are watched to see its request in progress";
    // A program of the tree that ignores SIGTERM: ending it takes the helper
    // its whole wait, then SIGKILL.
    root->mkdir("/Applications/Stubborn.app/Contents/MacOS");
    const std::string program = root->phys("/Applications/Stubborn.app/Contents/MacOS/stubborn");
    // The copy lives inside the tree, so the process to end runs a program from the tree.
    fs::copy_file("/bin/sleep", program);
    // bash ignores SIGTERM and then execs the program with 60 as its argument; an ignored signal
    // stays ignored across exec, so the copy of sleep ignores it too.
    std::vector<std::string> strings{"/bin/bash", "-c", "trap '' TERM; exec \"$0\" 60", program};
    std::vector<char*> argv;
    for (auto& a : strings) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t stubborn = -1;
    ASSERT_EQ(::posix_spawn(&stubborn, "/bin/bash", nullptr, nullptr, argv.data(), environ), 0);
    // Polls every 10 ms, about 30 s at most, until the exec has happened and the process runs the
    // program in the tree; only then is its start time taken.
    auto start = [&]() -> std::optional<uint64_t> {
        for (int i = 0; i < 3000; ++i) {
            std::error_code ec;
            if (fs::read_symlink("/proc/" + std::to_string(stubborn) + "/exe", ec).string() == program)
                return platform::processStartTime(stubborn);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }();
    ASSERT_TRUE(start);
    RootHelperProtocol::Request end;
    end.operation = RootHelperProtocol::Operation::EndProcesses;
    // The process is named by pid together with its start time.
    end.processes = {{stubborn, *start}};
    Outcomes outcomes;
    startRequests({end}, &outcomes);
    // In progress: the helper holds the process by a pidfd.
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return helperHoldsAPidfd(); }, 30));
    // Termination is announced while the request is in progress; the task must still finish and
    // count as performed.
    platform::NotificationCenter::defaultCenter().post(std::string(kApplicationWillTerminateNotificationName));
    ASSERT_TRUE(allOver());
    ASSERT_EQ(outcomes.results.size(), 1u);
    EXPECT_TRUE(outcomes.results[0].taskPerformed);
    int status = 0;
    ASSERT_EQ(::waitpid(stubborn, &status, 0), stubborn);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Stand-in helpers that read the hello and one request, answer it in a way
// that leaves the conversation out of step, and then wait for the end of
// their input, exit, or close their end and stay; each writes its pid beside
// itself.
constexpr const char* kSkipHelloAndRequest = R"(#!/bin/bash
echo $$ > "${0%/*}/garbling-helper.pid"
skipMessage() {
    local n
    n=$(dd bs=1 count=4 status=none | od -An -tu1 | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    dd bs=1 count="$n" status=none > /dev/null
}
skipMessage
skipMessage
)";

// What the stand-in does once its bytes are sent.
enum class Afterwards {
    WaitsForTheEnd,  // of its input
    // The same, for the program to give up on a reply it began and sends
    // nothing more of: after a short pause (the seam), not its own bound.
    FallsSilent,
    Exits,
    // Closes its end of the channel and stays until the test ends it (at
    // the latest, until the test's process ends).
    ClosesItsEndAndStays,
};

// The first two kinds read input until its end; the staying kind points both ends at /dev/null,
// letting go of the channel, then waits with tail until the process that $PPID names exits.
std::string afterwardsScript(Afterwards afterwards) {
    switch (afterwards) {
    case Afterwards::WaitsForTheEnd:
    case Afterwards::FallsSilent: return "cat > /dev/null\n";
    case Afterwards::Exits: return "exit 0\n";
    case Afterwards::ClosesItsEndAndStays:
        return "exec 0</dev/null 1>/dev/null\nexec tail -f --pid=\"$PPID\" /dev/null\n";
    }
    // Reached only for a value outside the enum.
    return {};
}

struct OutOfStepReply {
    const char* name;
    const char* reply;     // printf's format of the bytes sent
    Afterwards afterwards;
    int code;              // of the error of each task that waited
    const char* expected;  // its message
};

// gtest prints the case's name instead of its raw bytes.
void PrintTo(const OutOfStepReply& reply, std::ostream* out) { *out << reply.name; }

// Built on the shell task fixture, so each reply gets a fresh root and routes.
class HelperOutOfStep : public ShellTasks, public ::testing::WithParamInterface<OutOfStepReply> {};

TEST_P(HelperOutOfStep, EndsTheHelpersSessionAndFailsWhatWaitedOnIt) {
    const OutOfStepReply& c = GetParam();
    const std::string helper = work + "/garbling-helper";
    std::ofstream(helper) << kSkipHelloAndRequest << "printf '" << c.reply << "'\n" << afterwardsScript(c.afterwards);
    // owner_all replaces the mode with read, write and execute for the owner only, so the launcher
    // can run the script.
    fs::permissions(helper, fs::perms::owner_all);
    // The launcher now starts this script in place of the real helper until it is set back below.
    BashSudoLauncher::setHelperProgram(helper);
    if (c.afterwards == Afterwards::FallsSilent)
        BashSudoLauncher::setReplyPauseBoundForTesting(std::chrono::milliseconds(100));
    root->write("/Docs/kept", "x");
    Outcomes outcomes;
    startRequests({removal({"/Docs/kept"})}, &outcomes);
    // Two tasks on one helper: both must fail with the same single error.
    startRequests({removal({"/Docs/kept"})}, &outcomes);
    ASSERT_TRUE(allOver());
    BashSudoLauncher::setReplyPauseBoundForTesting(std::nullopt);
    ASSERT_EQ(outcomes.results.size(), 2u);
    for (const auto& r : outcomes.results) {
        EXPECT_FALSE(r.taskPerformed);
        ASSERT_TRUE(r.errors);
        ASSERT_EQ(r.errors->size(), 1u);
        EXPECT_EQ(r.errors->front().code, c.code);
        EXPECT_EQ(r.errors->front().message, c.expected);
    }
    EXPECT_TRUE(fs::exists(root->phys("/Docs/kept")));
    pid_t helperPid = 0;
    // The pid the script wrote beside itself on start.
    std::ifstream(work + "/garbling-helper.pid") >> helperPid;
    ASSERT_GT(helperPid, 0);
    // What waited on it heard without waiting for it to exit.
    if (c.afterwards == Afterwards::ClosesItsEndAndStays) EXPECT_FALSE(processGone(helperPid));

    // The next root task starts a helper anew.
    BashSudoLauncher::setHelperProgram(BRISQO_TEST_ROOT_HELPER);
    // Counted now so exactly one new prompt is expected for the next task.
    const size_t prompted = promptCount();
    Outcomes next;
    startRequests({removal({"/Docs/kept"})}, &next);
    const bool over = allOver();
    // The staying helper is killed before the ASSERT, so a failed wait does not leave it behind.
    if (c.afterwards == Afterwards::ClosesItsEndAndStays) ::kill(helperPid, SIGKILL);
    ASSERT_TRUE(over);
    ASSERT_EQ(next.results.size(), 1u);
    EXPECT_TRUE(next.results[0].taskPerformed);
    EXPECT_FALSE(fs::exists(root->phys("/Docs/kept")));
    EXPECT_EQ(promptCount(), prompted + 1);
    // The session is over for the helper too: it reads the end of its input
    // (the one that stays was ended above).
    EXPECT_TRUE(platform::runMainQueueUntil([&] { return processGone(helperPid); }, 30)) << "the helper was left waiting";
}

// Each case fails both tasks with EPROTO, except the silent one, which gives ETIMEDOUT; the test
// name comes from the case's name.
INSTANTIATE_TEST_SUITE_P(
    Replies, HelperOutOfStep,
    ::testing::Values(
        OutOfStepReply{"Unreadable", "\\0\\0\\0\\5\\3junk", Afterwards::WaitsForTheEnd, EPROTO,
                       "the administrator helper sent a reply that cannot be read; its session was ended"},
        // Length 22 (octal 26): type, id, not performed, status 0, no
        // message, no log line. Request 0 is never sent: the helper's answer
        // to a request it could not read.
        OutOfStepReply{"ForNoRequest",
                       "\\0\\0\\0\\26\\3\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0",
                       Afterwards::WaitsForTheEnd, EPROTO,
                       "the administrator helper could not read a request; its session was ended"},
        // Request 99 (octal 143) was never sent either: the first is 1.
        OutOfStepReply{"ForAnUnknownRequest",
                       "\\0\\0\\0\\26\\3\\0\\0\\0\\0\\0\\0\\0\\143\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0\\0",
                       Afterwards::WaitsForTheEnd, EPROTO,
                       "the administrator helper answered request 99, which was not waiting for an answer; its "
                       "session was ended"},
        // A header over the bound, and no body: nothing past it is read.
        OutOfStepReply{"TooLarge", "\\377\\377\\377\\377", Afterwards::WaitsForTheEnd, EPROTO,
                       "the administrator helper sent a reply too large to read; its session was ended"},
        // Half a header; a header and 3 of the 22 bytes it announces.
        OutOfStepReply{"EndsMidHeader", "\\0\\0", Afterwards::Exits, EPROTO,
                       "the administrator helper ended in the middle of its reply; its session was ended"},
        OutOfStepReply{"EndsMidReply", "\\0\\0\\0\\26\\3\\0\\0", Afterwards::Exits, EPROTO,
                       "the administrator helper ended in the middle of its reply; its session was ended"},
        OutOfStepReply{"ClosesItsEndMidReply", "\\0\\0\\0\\26\\3\\0\\0", Afterwards::ClosesItsEndAndStays, EPROTO,
                       "the administrator helper ended in the middle of its reply; its session was ended"},
        OutOfStepReply{"FallsSilentMidReply", "\\0\\0\\0\\26\\3\\0\\0", Afterwards::FallsSilent, ETIMEDOUT,
                       "the administrator helper stopped sending in the middle of its reply; its session was ended"}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter picks the route: false for the user, true for root.
class ConfinedScripts : public ShellTasks, public ::testing::WithParamInterface<bool> {};

TEST_P(ConfinedScripts, AKnowledgeBaseScriptUnderARootChangesNothingOutsideIt) {
    const bool asRoot = GetParam();
    const std::string outside = work + "/outside";
    auto compound = std::make_shared<CompoundBashScript>();
    // The script writes one file outside the root through its argument and one inside it under the
    // root variable it is given; only the second may appear.
    compound->append(std::make_shared<KnowledgeBaseLikeScript>(
        "touch -- \"$1\"; mkdir -p -- \"$BRISQO_ROOT/Library/Cache\" && touch -- \"$BRISQO_ROOT/Library/Cache/inside\"",
        std::vector<std::string>{outside}, asRoot));
    Outcomes outcomes;
    BashTaskFactory factory(compound);
    factory.completion = outcomes.sink();
    factory.start();
    ASSERT_TRUE(allOver());
    ASSERT_EQ(outcomes.results.size(), 1u);
    // The outside path must stay untouched on both routes.
    EXPECT_FALSE(fs::exists(outside)) << "a path outside the root was written";
    if (asRoot) {
        // Root runs a knowledge-base script only by its place in the signed
        // knowledge base; a text alone is never sent, so nothing ran.
        EXPECT_FALSE(outcomes.results[0].taskPerformed);
        EXPECT_FALSE(fs::exists(root->phys("/Library/Cache/inside")));
        return;
    }
    if (!outcomes.results[0].taskPerformed)
        GTEST_SKIP() << "this machine refuses a private mount namespace (unshare); the script was not run";
    EXPECT_TRUE(fs::exists(root->phys("/Library/Cache/inside")));
}

INSTANTIATE_TEST_SUITE_P(Routes, ConfinedScripts, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "AsRoot" : "AsUser"; });

// --- the helper itself ---

class RootHelper : public ::testing::Test {
protected:
    // Polls every 10 ms, about 30 s at most.
    static bool waitGone(pid_t pid) {
        for (int i = 0; i < 3000; ++i) {
            if (processGone(pid)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(RootHelper, AnswersAMalformedRequestKeepsServingAndEndsWhenTheChannelCloses) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    const pid_t pid = startRootHelper(pair[1]);
    ASSERT_GT(pid, 0);
    ::close(pair[1]);
    const int fd = pair[0];
    TempRoot tree("tester");
    tree.mkdir("/Docs");
    RootHelperProtocol::Hello hello;
    hello.root = tree.physical();
    // The hello comes first and names the tree's folder on disk as the root.
    ASSERT_TRUE(RootHelperProtocol::writeMessage(fd, RootHelperProtocol::encode(hello)));
    // The earlier kind of request, which carried script text, is no request.
    std::string script(1, '\x02');
    script += std::string(8, '\0') + std::string("\0\0\0\x06exit 5", 10) + std::string(9, '\0');
    ASSERT_TRUE(RootHelperProtocol::writeMessage(fd, script));
    // A message of a type the helper does not know.
    ASSERT_TRUE(RootHelperProtocol::writeMessage(fd, "\x04garbage"));
    RootHelperProtocol::Request request;
    request.id = 7;
    request.operation = RootHelperProtocol::Operation::Remove;
    request.paths = {"/Docs/missing"};
    ASSERT_TRUE(RootHelperProtocol::writeMessage(fd, RootHelperProtocol::encode(request)));
    std::string message;
    // One answer for each of the two bad messages, each in turn, before the good answer: the
    // helper keeps serving after a bad request.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(RootHelperProtocol::readMessage(fd, message), RootHelperProtocol::ReadStatus::Message);
        auto bad = RootHelperProtocol::decodeReply(message);
        ASSERT_TRUE(bad);
        EXPECT_FALSE(bad->performed);
        EXPECT_EQ(bad->message, "malformed request");
    }
    ASSERT_EQ(RootHelperProtocol::readMessage(fd, message), RootHelperProtocol::ReadStatus::Message);
    auto good = RootHelperProtocol::decodeReply(message);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->id, 7u);
    EXPECT_TRUE(good->performed);
    EXPECT_EQ(good->status, 0);
    // Removing a path that is not there counts as performed with status 0 and is logged as already
    // gone.
    EXPECT_NE(logText(*good).find("remove /Docs/missing: already gone"), std::string::npos) << logText(*good);
    ::close(fd);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Closing the channel ends the helper with exit status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The length of a request over the bound is all the helper reads of it: it
// answers as it answers a request it could not read, and ends, taking
// nothing that follows for a request.
TEST_F(RootHelper, AnswersARequestOverTheBoundAndEnds) {
    TempRoot tree("tester");
    tree.write("/Docs/item", "x");
    RootHelperSession helper(tree.physical());
    RootHelperProtocol::Request request;
    request.id = 7;
    request.operation = RootHelperProtocol::Operation::Remove;
    request.paths = {"/Docs/item"};
    const std::string tooLarge = "\xff\xff\xff\xff";
    // Only the four bytes of a length header, written raw with no body, in place of a framed
    // message.
    ASSERT_EQ(::write(helper.channel(), tooLarge.data(), tooLarge.size()), 4);
    ASSERT_TRUE(RootHelperProtocol::writeMessage(helper.channel(), RootHelperProtocol::encode(request)));
    // Nothing more comes: a helper that read on would see the end.
    ::shutdown(helper.channel(), SHUT_WR);
    std::string message;
    ASSERT_EQ(RootHelperProtocol::readMessage(helper.channel(), message), RootHelperProtocol::ReadStatus::Message);
    auto reply = RootHelperProtocol::decodeReply(message);
    ASSERT_TRUE(reply);
    // Id 0, performed false and "malformed request": the same answer as for a request it could not
    // read.
    EXPECT_EQ(reply->id, 0u);
    EXPECT_FALSE(reply->performed);
    EXPECT_EQ(reply->message, "malformed request");
    // It ended with the request unread (the end may come as a reset).
    EXPECT_NE(RootHelperProtocol::readMessage(helper.channel(), message), RootHelperProtocol::ReadStatus::Message);
    // The valid request sent after the header was never taken: the item is still there.
    EXPECT_TRUE(fs::exists(tree.phys("/Docs/item")));
    helper.end();
}

// The log of one request stays within what the program reads, and says how
// many items it left out.
TEST_F(RootHelper, ALogPastItsBoundEndsWithTheCountOfTheItemsNotLogged) {
    TempRoot tree("tester");
    tree.mkdir("/Docs");
    std::vector<std::string> paths;
    for (int i = 0; i < 300; ++i) {
        std::string path = "/Docs/" + std::to_string(i);
        while (path.size() < 3900) path += "/" + std::string(200, 'n');
        paths.push_back(path);
    }
    RootHelperSession helper(tree.physical());
    RootHelperProtocol::Request request;
    request.operation = RootHelperProtocol::Operation::Remove;
    request.paths = paths;
    const auto reply = helper.send(request);
    ASSERT_TRUE(reply) << "the reply could not be read";
    ASSERT_GE(reply->log.size(), 2u);
    // The last line is the summary, so every line before it logs one path.
    const size_t logged = reply->log.size() - 1;
    ASSERT_LT(logged, paths.size());
    size_t bytes = 0;
    for (size_t i = 0; i < reply->log.size(); ++i) {
        bytes += reply->log[i].size();
        // Each logged line starts with "remove ", its path and ": ", in the order sent.
        if (i < logged) EXPECT_EQ(reply->log[i].rfind("remove " + paths[i] + ": ", 0), 0u) << i;
    }
    // The total counts the summary line too.
    EXPECT_LE(bytes, RootHelperProtocol::kMaxLog);
    EXPECT_EQ(reply->log.back(),
              "... " + std::to_string(paths.size() - logged) + " more items not logged: the log of one request is full");
}

TEST_F(RootHelper, EndsWhenItsParentIsKilled) {
    TempRoot tree("tester");
    // A parent of our own, which makes the channel (the helper serves only
    // the process at the other end of it), starts the helper, hands the
    // test its end of the channel and the helper's pid, and waits.
    int carrier[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, carrier), 0);
    const pid_t parent = ::fork();
    // The child makes the channel, starts the helper on one end, sends the test the other end and
    // the helper's pid, and then pauses until killed; exit codes 1 to 3 tell which step failed.
    if (parent == 0) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) ::_exit(1);
        const pid_t started = startRootHelper(pair[1]);
        if (started <= 0) ::_exit(2);
        if (!sendDescriptors(carrier[1], &pair[0], 1, &started, sizeof started)) ::_exit(3);
        for (;;) ::pause();
    }
    ASSERT_GT(parent, 0);
    ::close(carrier[1]);
    pid_t helperPid = -1;
    int channel = -1;
    if (!receiveDescriptors(carrier[0], &channel, 1, &helperPid, sizeof helperPid)) channel = -1;
    ::close(carrier[0]);
    // The parent is killed and reaped before failing, so it does not stay paused after the test.
    if (channel < 0 || helperPid <= 0) {
        ::kill(parent, SIGKILL);
        ::waitpid(parent, nullptr, 0);
        FAIL() << "the parent did not start the helper";
    }
    // Serving: a first request is answered.
    RootHelperProtocol::Hello hello;
    hello.root = tree.physical();
    ASSERT_TRUE(RootHelperProtocol::writeMessage(channel, RootHelperProtocol::encode(hello)));
    RootHelperProtocol::Request request;
    request.id = 1;
    request.operation = RootHelperProtocol::Operation::Remove;
    request.paths = {"/Docs/missing"};
    ASSERT_TRUE(RootHelperProtocol::writeMessage(channel, RootHelperProtocol::encode(request)));
    std::string answer;
    EXPECT_EQ(RootHelperProtocol::readMessage(channel, answer), RootHelperProtocol::ReadStatus::Message);
    // The helper answered and still runs while its parent lives.
    EXPECT_FALSE(processGone(helperPid));
    ::kill(parent, SIGKILL);
    ::waitpid(parent, nullptr, 0);
    // Killing the parent alone must end the helper, within about 30 s.
    EXPECT_TRUE(waitGone(helperPid)) << "the helper outlived its parent";
    ::close(channel);
}

}  // namespace

namespace {

// A presenter that answers every folder panel with a scripted choice.
class ScriptedPresenter : public platform::SheetPresenter {
public:
    // The folder panel's answer; copied when each panel is shown.
    std::optional<std::string> choice;
    std::vector<platform::FolderOpenPanel> shown;
    bool beginAlertSheet(const std::shared_ptr<platform::Window>&, const platform::Alert&,
                         std::function<void(platform::AlertResponse)>) override {
        // Alert sheets are never shown.
        return false;
    }
    bool beginFolderOpenPanelSheet(const std::shared_ptr<platform::Window>&, const platform::FolderOpenPanel& panel,
                                   std::function<void(std::optional<std::string>)> completion) override {
        shown.push_back(panel);
        // The answer comes later on the main queue, as a real panel's would, with the choice
        // captured when the panel was shown so later changes to choice do not reach it.
        platform::mainQueue().async([completion, c = choice] { completion(c); });
        return true;
    }
};

TEST(GrantAccessPanel, AskAtTheFolderAndAnswerOKOnlyForAChoiceOnAWindow) {
    auto presenter = std::make_shared<ScriptedPresenter>();
    platform::setSheetPresenter(presenter);
    auto window = std::make_shared<platform::Window>();
    std::vector<int> responses;
    auto record = [&responses](int r) { responses.push_back(r); };
    presenter->choice = "/Users/tester/Library/Application Scripts/com.quorvel.brisqo";
    AppleScriptsManager2::shared().showGrantAccessPanel("/Users/tester/Library/Application Scripts", window, record);
    // The first panel already holds its copy of the choice, so clearing it only affects the later
    // calls.
    presenter->choice.reset();
    AppleScriptsManager2::shared().showGrantAccessPanel("/Users/tester/Library/Application Scripts", window, record);
    // No window: the answer is Cancel, and no panel is shown.
    AppleScriptsManager2::shared().showGrantAccessPanel("/Users/tester/Library/Application Scripts", {}, record);
    ASSERT_TRUE(platform::runMainQueueUntil([&] { return responses.size() == 3; }, 30));
    // The presenter is cleared before the checks, so a failed ASSERT does not leave it set for
    // other tests.
    platform::setSheetPresenter(nullptr);
    EXPECT_EQ(responses, (std::vector<int>{kModalResponseOK, kModalResponseCancel, kModalResponseCancel}));
    ASSERT_EQ(presenter->shown.size(), 2u) << "no panel without a window";
    EXPECT_EQ(presenter->shown[0].directory, "/Users/tester/Library/Application Scripts");
    EXPECT_EQ(presenter->shown[0].message, "Grant access to selected folder");
    EXPECT_EQ(presenter->shown[0].prompt, "Grant Access");
}

}  // namespace
