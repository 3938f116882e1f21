// The two programs together, as a new user would meet them: Brisqo_Pro runs
// offscreen on a copy of the sample Mac with Trash monitoring on, which
// starts the helper; an application with remains is moved to the Trash; the
// helper's notification comes up and "Complete Uninstall" is pressed; the
// program's remove-from-notification window lists the reported paths and
// the application's own files, and Remove moves them to the Trash, each move
// announced to the helper first, without any privileged attempt. The test
// reads the windows and presses buttons through the programs' automation
// hook (their private folder named by BRISQO_AUTOMATION_DIR).
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SampleTree.h"
#include "support/StartedProgram.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUser = "appleseed";
constexpr const char* kAppRelative = "Applications/Utilities/Disk Checker.app";
constexpr const char* kHelperName = "Brisqo_Pro_Helper";

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool waitFor(const std::function<bool()>& condition, int seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// Names created in two folders, in the order the kernel saw them.
class FolderEvents {
public:
    ~FolderEvents() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool watch(const fs::path& folder, const std::string& tag) {
        if (m_fd < 0) m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const int wd = ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MOVED_TO);
        if (wd < 0) return false;
        m_tags.emplace_back(wd, tag);
        return true;
    }
    // "<tag>:<name>" of each event so far.
    const std::vector<std::string>& events() {
        alignas(struct inotify_event) char buffer[8192];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0) break;
            for (char* at = buffer; at < buffer + length;) {
                auto* event = reinterpret_cast<struct inotify_event*>(at);
                for (const auto& [wd, tag] : m_tags)
                    if (wd == event->wd && event->len > 0) m_events.push_back(tag + ":" + event->name);
                at += sizeof(struct inotify_event) + event->len;
            }
        }
        return m_events;
    }

private:
    int m_fd = -1;
    std::vector<std::pair<int, std::string>> m_tags;
    std::vector<std::string> m_events;
};

class HelperRemovalProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = std::string(BRISQO_E2E_WORK_DIR) + "/e2e-XXXXXX";
        fs::create_directories(BRISQO_E2E_WORK_DIR);
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        work = tmpl;
        root = work / "root";
        std::string error;
        SampleTreeOptions options;
        options.userName = kUser;
        ASSERT_TRUE(generateSampleMac(root.string(), options, &error)) << error;
        home = root / "Users" / kUser;
        // A private copy of the built program (hard links), so that no other
        // test's programs share its bundle.
        bundle = work / "Brisqo_Pro.app";
        fs::copy(BRISQO_PRO_APP_DIR, bundle, fs::copy_options::recursive | fs::copy_options::create_hard_links);
        // The program in its variant that takes the launcher below and lets
        // the tests' automation hook act; the bundle's own never do.
        const fs::path executable = bundle / "Contents/MacOS/Brisqo_Pro";
        fs::remove(executable);
        std::error_code linkError;
        fs::create_hard_link(BRISQO_STAND_IN_LAUNCHER_PRO, executable, linkError);
        if (linkError) fs::copy_file(BRISQO_STAND_IN_LAUNCHER_PRO, executable);
        // The helper in its variant that lets the tests' hook act.
        const fs::path helper =
            bundle / "Contents/Library/LoginItems/Brisqo_Pro_Helper.app/Contents/MacOS/Brisqo_Pro_Helper";
        fs::remove(helper);
        fs::create_hard_link(BRISQO_AUTOMATED_HELPER, helper, linkError);
        if (linkError) fs::copy_file(BRISQO_AUTOMATED_HELPER, helper);
        automation = work / "automation";
        ASSERT_EQ(::mkdir(automation.c_str(), 0700), 0);
        // The privileged attempt would ask this launcher, which records and refuses.
        launcher = work / "launcher";
        std::ofstream(launcher) << "#!/bin/bash\necho \"$*\" >> '" << (work / "launcher.prompts").string()
                                << "'\nexit 126\n";
        fs::permissions(launcher, fs::perms::owner_all);
        // Trash monitoring is on; the tutorial was seen; no knowledge-base check.
        std::ofstream(home / "Library/Preferences/com.quorvel.Brisqo-Pro.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
               "<key>KEY_monitorTrashFolder</key><true/>"
               "<key>HowToUseAppOverlayVC::hasEverBeenShownKey</key><true/>"
               "<key>KEY_AuthLastUpdate</key><real>"
            << (double(std::time(nullptr)) - 978307200.0) << "</real></dict></plist>\n";
    }
    void TearDown() override {
        program.end();
        // The programs the test did not start itself (the helper, and the
        // program the helper started), by their executables in the copy.
        if (!bundle.empty()) endProcessesRunningFrom(bundle.string());
        std::error_code ec;
        fs::remove_all(work, ec);
    }

    // The program from the test's copy (the helper it starts runs on its
    // own, without the program's output; its windows tell what it does).
    void start() {
        std::map<std::string, std::string> set{
            {"QT_QPA_PLATFORM", "offscreen"},
            {"BRISQO_ROOT", root.string()},
            {"BRISQO_AUTOMATION_DIR", automation.string()},
            {"BRISQO_PRIVILEGE_LAUNCHER", launcher.string()},
        };
        if (::getuid() == 0) set["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
        // The programs find each other in the sample Mac's own folders.
        ASSERT_TRUE(program.start((bundle / "Contents/MacOS/Brisqo_Pro").string(), {}, set, {"XDG_RUNTIME_DIR"}))
            << program.report();
    }
    // The lines of a program's window report.
    std::vector<std::string> shown(const std::string& programName) const {
        std::vector<std::string> lines;
        std::istringstream in(readAll(automation / (programName + ".windows")));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool shows(const std::string& programName, const std::string& line) const {
        const auto lines = shown(programName);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // The hook presses a visible, enabled button of that name and then
    // deletes the request; a button still disabled is waited for.
    bool press(const std::string& programName, const std::string& objectName, int seconds = 60) {
        const fs::path request = automation / (programName + ".press." + std::to_string(++presses));
        std::ofstream(request) << objectName << "\n";
        return waitFor([&] { return !fs::exists(request); }, seconds);
    }
    // The processes running an executable of the test's copy of the bundle.
    std::vector<pid_t> pidsOf(const std::vector<fs::path>& executables) const {
        std::vector<pid_t> pids;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc", ec)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code linkError;
            const fs::path exe = fs::read_symlink(entry.path() / "exe", linkError);
            if (std::find(executables.begin(), executables.end(), exe) != executables.end())
                pids.push_back(std::stoi(name));
        }
        return pids;
    }
    fs::path helperExecutable() const {
        return bundle / "Contents/Library/LoginItems/Brisqo_Pro_Helper.app/Contents/MacOS/Brisqo_Pro_Helper";
    }
    std::vector<pid_t> helperPids() const { return pidsOf({helperExecutable()}); }
    bool exists(const fs::path& path) const { return fs::exists(fs::symlink_status(path)); }
    fs::path messageFolder() const {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(home / "Library/Group Containers", ec))
            if (entry.is_directory() && entry.path().filename() == "com.quorvel.Brisqo-Pro-Helper") return entry.path();
        return {};
    }
    // Moves the application to the Trash as the user would, and lets the
    // helper offer to remove its remains; answers "Complete Uninstall".
    void trashTheApplicationAndCompleteTheUninstall() {
        fs::rename(root / kAppRelative, home / ".Trash/Disk Checker.app");
        ASSERT_TRUE(waitFor([this] { return shows(kHelperName, "RichNotificationWindow"); }, 90))
            << "the helper's notification";
        ASSERT_TRUE(press(kHelperName, "completeUninstallButton"));
    }
    // Watches the commands to the helper and the Trash, presses Remove and
    // waits for the finished review.
    void removeInTheWindow(FolderEvents& events) {
        const fs::path folder = messageFolder();
        ASSERT_FALSE(folder.empty());
        ASSERT_TRUE(events.watch(folder, "message"));
        ASSERT_TRUE(events.watch(home / ".Trash", "trash"));
        // The hook presses only an enabled button: Remove is enabled once
        // every size is known and the removal is possible.
        ASSERT_TRUE(press("Brisqo_Pro", "uaid:RemoveDialogFirstButton", 120)) << "Remove was never enabled";
        ASSERT_TRUE(waitFor(
            [this] { return shows("Brisqo_Pro", "RemoveFromNotificationWindow uaid:RemoveDialogSuccessfullyFinishedLabel"); },
            90))
            << "the removal finished without errors";
        // The helper consumes every command file.
        ASSERT_TRUE(waitFor(
            [&] {
                for (const auto& entry : fs::directory_iterator(folder))
                    if (entry.path().extension() == ".msgfortkhelp") return false;
                return true;
            },
            30));
    }
    void expectTheRemainsInTheTrash() {
        for (const char* gone : {"Library/Preferences/net.toolsmith.DiskChecker.plist",
                                 "Library/Caches/net.toolsmith.DiskChecker", "Library/Logs/Disk Checker"}) {
            EXPECT_FALSE(exists(home / gone)) << gone;
            EXPECT_TRUE(exists(home / ".Trash" / fs::path(gone).filename())) << gone;
        }
        EXPECT_TRUE(exists(home / ".Trash/Disk Checker.app"));
        EXPECT_FALSE(exists(work / "launcher.prompts")) << "no privileged attempt";
    }
    // Each move into the Trash follows its own command to the helper, and one
    // command (the clear) comes after the last move; nothing went twice.
    static void expectACommandBeforeEachMove(const std::vector<std::string>& events, size_t moves) {
        std::vector<std::string> trashed;
        int commandsPending = 0, commands = 0;
        for (const auto& event : events) {
            if (event.rfind("message:", 0) == 0) {
                if (event.size() > 13 && event.substr(event.size() - 13) == ".msgfortkhelp") {
                    ++commandsPending;
                    ++commands;
                }
            } else if (event.rfind("trash:", 0) == 0) {
                const std::string name = event.substr(6);
                if (name.rfind(".", 0) == 0) continue;  // the Trash's own bookkeeping
                EXPECT_GE(commandsPending, 1) << name << " moved without a command first";
                commandsPending = std::max(0, commandsPending - 1);
                EXPECT_EQ(std::count(trashed.begin(), trashed.end(), name), 0) << name << " moved twice";
                trashed.push_back(name);
            }
        }
        EXPECT_EQ(trashed.size(), moves);
        EXPECT_EQ(commands, int(trashed.size()) + 1);
        EXPECT_EQ(commandsPending, 1) << "the clear command after the last move";
    }

    fs::path work, root, home, bundle, automation, launcher;
    StartedProgram program{"Brisqo_Pro"};
    int presses = 0;
};

}  // namespace

TEST_F(HelperRemovalProcessTest, CompleteUninstallOpensTheWindowInTheRunningProgramWhichRemovesTheRemains) {
    start();
    ASSERT_TRUE(waitFor([this] { return shows("Brisqo_Pro", "uaid:MainWindow"); }, 60));
    ASSERT_TRUE(waitFor([this] { return shows("Brisqo_Pro", "uaid:MainWindow uaid:ScanCompletedLabel"); }, 120))
        << "the first scan";
    ASSERT_TRUE(waitFor([this] { return fs::exists(automation / (std::string(kHelperName) + ".windows")); }, 60))
        << "Trash monitoring started the helper";
    trashTheApplicationAndCompleteTheUninstall();
    ASSERT_TRUE(waitFor([this] { return shows("Brisqo_Pro", "RemoveFromNotificationWindow"); }, 60));
    FolderEvents events;
    removeInTheWindow(events);
    expectTheRemainsInTheTrash();
    expectACommandBeforeEachMove(events.events(), 3);
    // The main window was open: closing brings it forward and asks nothing.
    ASSERT_TRUE(press("Brisqo_Pro", "uaid:RemoveDialogFirstButton")) << "Close";
    EXPECT_TRUE(waitFor([this] { return !shows("Brisqo_Pro", "RemoveFromNotificationWindow"); }, 30));
    EXPECT_TRUE(shows("Brisqo_Pro", "uaid:MainWindow"));
    EXPECT_TRUE(program.running());
}

TEST_F(HelperRemovalProcessTest, CompleteUninstallStartsTheProgramWhenItIsNotRunning) {
    // The program starts the helper, then quits; the helper stays.
    start();
    ASSERT_TRUE(waitFor([this] { return fs::exists(automation / (std::string(kHelperName) + ".windows")); }, 90));
    program.signal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd(30));
    EXPECT_EQ(program.exitCode(), 0);
    fs::remove(automation / "Brisqo_Pro.windows");
    ASSERT_FALSE(helperPids().empty());

    trashTheApplicationAndCompleteTheUninstall();
    ASSERT_TRUE(waitFor([this] { return shows("Brisqo_Pro", "RemoveFromNotificationWindow"); }, 90))
        << "the helper started the program with its message";
    EXPECT_FALSE(shows("Brisqo_Pro", "uaid:MainWindow")) << "the window comes instead of the main window";
    FolderEvents events;
    removeInTheWindow(events);
    // Without a scan only the reported paths are listed: the preferences and the cache.
    for (const char* gone : {"Library/Preferences/net.toolsmith.DiskChecker.plist", "Library/Caches/net.toolsmith.DiskChecker"})
        EXPECT_TRUE(exists(home / ".Trash" / fs::path(gone).filename())) << gone;
    EXPECT_TRUE(exists(home / "Library/Logs/Disk Checker"));
    EXPECT_FALSE(exists(work / "launcher.prompts"));
    expectACommandBeforeEachMove(events.events(), 2);
    // Ending the program while its window is open does not hang on the window.
    const fs::path programExecutable = bundle / "Contents/MacOS/Brisqo_Pro";
    // A child the program has forked shows its executable until it runs its
    // own: wait for the one program that stays, not for a lucky moment.
    std::vector<pid_t> started;
    ASSERT_TRUE(waitFor([&] { return (started = pidsOf({programExecutable})).size() == 1; }, 30))
        << started.size() << " processes run the program";
    ::kill(started[0], SIGTERM);
    EXPECT_TRUE(waitFor([&] { return pidsOf({programExecutable}).empty(); }, 60));
}
