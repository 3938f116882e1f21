// Two removals started together on one Mac, both editing the Dock's tiles,
// the session's login items and launchd's jobs: each list changes by reading
// it, changing it and writing it back whole, so each change must start from
// the other's. The order is forced: the test itself is a third change in
// progress on every list (it has read them and not yet written), and both
// runs must wait for it rather than read the lists it is about to replace.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ChildProcess.h"
#include "platform/FileChangeLock.h"
#include "platform/PropertyList.h"
#include "sample-tree/SampleTree.h"
#include "tools/TestVariantBundle.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHome = "/Users/appleseed";

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A list the test is changing: locked, read, and replaced whole once changed.
struct ListInChange {
    std::string path;
    int fd = -1;
    ino_t inode = 0;

    explicit ListInChange(std::string host) : path(std::move(host)) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && ::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0) inode = st.st_ino;
    }
    ~ListInChange() { finish(); }
    void finish() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

platform::PlistValue tileFor(const std::string& path, const std::string& identifier) {
    using platform::PlistDict;
    using platform::PlistValue;
    return PlistValue(PlistDict{
        {"tile-data", PlistValue(PlistDict{{"bundle-identifier", PlistValue(identifier)},
                                           {"file-data", PlistValue(PlistDict{{"_CFURLString", PlistValue(path)},
                                                                              {"_CFURLStringType", PlistValue(0)}})},
                                           {"file-label", PlistValue(fs::path(path).stem().string())}})},
        {"tile-type", PlistValue(std::string("file-tile"))}});
}

class ConcurrentRemovalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brisqo-two-runs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        root = folder + "/root";
        std::string error;
        ASSERT_TRUE(generateSampleMac(root, {}, &error)) << error;
        // Sync has a Dock tile too, and both are session login items (Sync
        // also has its helper's launchd job).
        auto dock = platform::readPropertyListDictionary(dockList());
        ASSERT_TRUE(dock);
        auto tiles = *platform::plistArray(*dock, "persistent-apps");
        tiles.push_back(tileFor("/Applications/Sync.app", "com.cloudco.Sync"));
        (*dock)["persistent-apps"] = platform::PlistValue(tiles);
        ASSERT_TRUE(platform::writePropertyList(dockList(), platform::PlistValue(*dock)));
        std::ofstream(loginList())
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>SessionItems</key><dict>"
               "<key>CustomListItems</key><array>"
               "<dict><key>Name</key><string>Editor</string><key>Path</key><string>/Applications/Editor.app</string>"
               "<key>ID</key><integer>1</integer></dict>"
               "<dict><key>Name</key><string>Retired Tool</string><key>Path</key>"
               "<string>/Applications/Retired Tool.app</string><key>ID</key><integer>2</integer></dict>"
               "<dict><key>Name</key><string>Sync</string><key>Path</key><string>/Applications/Sync.app</string>"
               "<key>ID</key><integer>3</integer></dict>"
               "</array></dict></dict></plist>\n";
    }
    void TearDown() override {
        for (pid_t pid : running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::string dockList() const { return root + kHome + "/Library/Preferences/com.apple.dock.plist"; }
    std::string loginList() const { return root + kHome + "/Library/Preferences/com.apple.loginitems.plist"; }
    std::string jobList() const { return root + "/private/var/db/com.quorvel.brisqo.launchd/user.plist"; }

    // Starts brisqo-remove for the application, its output into files named
    // by the run (by the application unless told), with what is set for
    // every run and what is set for this one.
    pid_t start(const std::string& application, std::string run = {},
                const std::vector<std::pair<std::string, std::string>>& runsOwn = {}) {
        if (run.empty()) run = application;
        platform::ChildSpawn spawn;
        spawn.arguments = {program, application};
        auto environment = extraEnvironment;
        environment.insert(environment.end(), runsOwn.begin(), runsOwn.end());
        environment.insert(environment.end(), {{"BRISQO_ROOT", root}, {"BRISQO_SHIM_LOG", folder + "/shims.log"}});
        spawn.environment = platform::environmentWith(environment);
        spawn.descriptors = {platform::ChildDescriptor::nullDevice(STDIN_FILENO, O_RDONLY),
                             platform::ChildDescriptor::open(STDOUT_FILENO, folder + "/" + run + ".out",
                                                             O_WRONLY | O_CREAT | O_TRUNC),
                             platform::ChildDescriptor::open(STDERR_FILENO, folder + "/" + run + ".err",
                                                             O_WRONLY | O_CREAT | O_TRUNC)};
        auto pid = platform::spawnChild(spawn);
        EXPECT_TRUE(pid.ok()) << pid.error().message;
        if (!pid) return -1;
        running.push_back(*pid);
        return *pid;
    }
    // Whether the run has ended (its status kept), without waiting.
    bool ended(pid_t pid) {
        if (statuses.count(pid)) return true;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) != pid) return false;
        statuses[pid] = status;
        std::erase(running, pid);
        return true;
    }
    int exitCodeOf(pid_t pid) {
        if (!statuses.count(pid)) {
            int status = 0;
            ::waitpid(pid, &status, 0);
            statuses[pid] = status;
            std::erase(running, pid);
        }
        return WIFEXITED(statuses[pid]) ? WEXITSTATUS(statuses[pid]) : -1;
    }
    std::vector<nlohmann::json> itemsOf(const std::string& application) const {
        std::vector<nlohmann::json> items;
        std::istringstream lines(readAll(folder + "/" + application + ".out"));
        for (std::string line; std::getline(lines, line);) {
            auto json = nlohmann::json::parse(line, nullptr, false);
            if (!json.is_discarded() && json.contains("path")) items.push_back(json);
        }
        return items;
    }
    // The run's last line: its summary.
    nlohmann::json summaryOf(const std::string& run) const {
        nlohmann::json summary;
        std::istringstream lines(readAll(folder + "/" + run + ".out"));
        for (std::string line; std::getline(lines, line);) {
            auto json = nlohmann::json::parse(line, nullptr, false);
            if (!json.is_discarded() && !json.contains("path")) summary = json;
        }
        return summary;
    }

    // What the logs of removed files say went to the Trash: original path,
    // path in the Trash.
    std::vector<std::pair<std::string, std::string>> movedToTrash() const {
        const std::string logs = std::string(kHome) + "/Library/Application Support/com.quorvel.Brisqo-Pro/Removed";
        std::vector<std::pair<std::string, std::string>> moved;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root + logs, ec)) {
            auto log = nlohmann::json::parse(readAll(entry.path().string()), nullptr, false);
            EXPECT_FALSE(log.is_discarded()) << entry.path();
            if (log.is_discarded()) continue;
            for (const auto& [group, changes] : log["changes"].items())
                for (const auto& item : changes.value("moved to trash", nlohmann::json::array()))
                    moved.emplace_back(item.value("original path", ""), item["path in trash"].get<std::string>());
        }
        return moved;
    }
    // Every entry of the Trash is named by exactly one line of the logs of
    // removed files: no second copy of an item landed there, nor a hidden
    // folder of a copy. Answers how many entries it holds.
    size_t expectEveryTrashEntryNamedOnce() const {
        const std::string trash = std::string(kHome) + "/.Trash";
        std::map<std::string, int> named;
        for (const auto& [original, inTrash] : movedToTrash()) ++named[inTrash];
        size_t trashed = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(root + trash, ec)) {
            ++trashed;
            EXPECT_EQ(named[trash + "/" + entry.path().filename().string()], 1)
                << "log lines naming " << entry.path().filename();
        }
        return trashed;
    }

    // The tool the test starts, and what is set for every run of it.
    std::string program = BRISQO_REMOVE_TOOL;
    std::vector<std::pair<std::string, std::string>> extraEnvironment;
    std::string folder, root;
    std::vector<pid_t> running;
    std::map<pid_t, int> statuses;
};

}  // namespace

TEST_F(ConcurrentRemovalsTest, TwoRunsEditingTheDockAndTheLoginItemsTogetherBothTakeTheirEntries) {
    // The test's own change, in progress on every list: read under the lock.
    std::vector<std::unique_ptr<ListInChange>> lists;
    for (const auto& path : {dockList(), loginList(), jobList()}) {
        lists.push_back(std::make_unique<ListInChange>(path));
        ASSERT_NE(lists.back()->inode, 0u) << path;
    }
    auto dock = platform::readPropertyListDictionary(dockList());
    auto logins = platform::readPropertyListDictionary(loginList());
    auto jobs = platform::readPropertyList(jobList());
    ASSERT_TRUE(dock && logins && jobs && jobs->asArray());

    const pid_t editor = start("Editor");
    const pid_t sync = start("Sync");
    ASSERT_GT(editor, 0);
    ASSERT_GT(sync, 0);
    // Each run reaches one of the lists and waits there for this change (or,
    // not waiting, ends, having read a list this change is about to replace).
    // The run says so on its standard error once it has waited a moment; a
    // command shim it started (`launchctl`, through the task starter, which
    // need not stay its child) says it on output the run keeps, and shows
    // instead as another program with one of the lists open: while the test
    // holds every list, a shim opens one only to wait for it.
    std::set<std::pair<dev_t, ino_t>> held;
    for (const auto& list : lists) {
        struct stat st {};
        if (::fstat(list->fd, &st) == 0) held.insert({st.st_dev, st.st_ino});
    }
    auto saysItWaits = [&](const std::string& application) {
        return readAll(folder + "/" + application + ".err").find("waiting for ") != std::string::npos;
    };
    auto shimsWaiting = [&] {
        int waiting = 0;
        for (const auto& entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const pid_t pid = std::stoi(name);
            if (pid == ::getpid() || pid == editor || pid == sync) continue;
            // A process may end while it is looked at: what cannot be read is passed over.
            std::error_code ec;
            for (fs::directory_iterator fd(entry.path() / "fd", ec), end; !ec && fd != end; fd.increment(ec)) {
                struct stat st {};
                if (::stat(fd->path().c_str(), &st) == 0 && held.count({st.st_dev, st.st_ino})) {
                    ++waiting;
                    break;
                }
            }
        }
        return waiting;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while ((saysItWaits("Editor") || ended(editor)) + (saysItWaits("Sync") || ended(sync)) + shimsWaiting() < 2) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the runs neither waited nor ended";
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    // The change is made from what was read: Acme Notes' tile, the retired
    // tool's login item and the reminder's job go.
    auto dropFrom = [](platform::PlistArray& entries, auto&& matches) { std::erase_if(entries, matches); };
    auto tiles = *platform::plistArray(*dock, "persistent-apps");
    dropFrom(tiles, [](const platform::PlistValue& tile) {
        const std::string text = platform::toXmlPropertyList(tile);
        return text.find("Acme Notes") != std::string::npos || text.find("Acme%20Notes") != std::string::npos;
    });
    (*dock)["persistent-apps"] = platform::PlistValue(tiles);
    auto& session = *(*logins)["SessionItems"].asDict();
    auto items = *platform::plistArray(session, "CustomListItems");
    dropFrom(items, [](const platform::PlistValue& item) {
        return platform::toXmlPropertyList(item).find("Retired Tool") != std::string::npos;
    });
    session["CustomListItems"] = platform::PlistValue(items);
    auto loaded = *jobs->asArray();
    dropFrom(loaded, [](const platform::PlistValue& job) {
        return platform::toXmlPropertyList(job).find("net.sampleco.reminder") != std::string::npos;
    });
    ASSERT_TRUE(platform::writePropertyList(dockList(), platform::PlistValue(*dock)));
    ASSERT_TRUE(platform::writePropertyList(loginList(), platform::PlistValue(*logins)));
    ASSERT_TRUE(platform::writePropertyList(jobList(), platform::PlistValue(loaded)));
    for (auto& list : lists) list->finish();

    for (const auto& [application, pid] : {std::pair{std::string("Editor"), editor}, std::pair{std::string("Sync"), sync}}) {
        SCOPED_TRACE(application);
        EXPECT_EQ(exitCodeOf(pid), 0) << readAll(folder + "/" + application + ".err");
        std::set<std::string> kinds;
        for (const auto& item : itemsOf(application)) {
            EXPECT_EQ(item["result"], "removed") << item.dump();
            kinds.insert(item["kind"]);
        }
        EXPECT_TRUE(kinds.count("dock-icon") && kinds.count("login-item")) << "both edit the lists";
    }
    // Every change stands: the test's and both runs'.
    const std::string dockNow = readAll(dockList()), loginsNow = readAll(loginList()), jobsNow = readAll(jobList());
    for (const char* gone : {"Editor.app", "Sync.app", "Acme Notes", "Acme%20Notes"})
        EXPECT_EQ(dockNow.find(gone), std::string::npos) << gone;
    EXPECT_NE(dockNow.find("Safari.app"), std::string::npos);
    for (const char* gone : {"Editor.app", "Sync.app", "Retired Tool"}) EXPECT_EQ(loginsNow.find(gone), std::string::npos) << gone;
    for (const char* gone : {"com.cloudco.SyncHelper", "net.sampleco.reminder"}) EXPECT_EQ(jobsNow.find(gone), std::string::npos) << gone;
    EXPECT_NE(jobsNow.find("com.apple.sample.indexer"), std::string::npos);
}

// Two removals of one application started together, round after round on a
// fresh Mac, with the Trash on the file system of the items and on another
// (where each move is a copy, then the original's removal), each run with a
// temporary folder of its own (as a terminal's and the desktop's differ):
// whichever moves an item first removes it, the other finds it already gone
// ("gone", neither failed nor removed twice, and its summary does not say the
// application was kept), and every entry of the Trash is named by exactly one
// line of the logs of removed files: no second copy of an item lands there,
// nor a hidden folder of a copy.
// BRISQO_CONCURRENT_ROUNDS sets the number of rounds (3 here; 100 as a soak).
class ConcurrentRemovalsOfOneApplicationTest : public ConcurrentRemovalsTest,
                                               public ::testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Trash, ConcurrentRemovalsOfOneApplicationTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OnAnotherDevice" : "OnTheSameDevice";
                         });

TEST_P(ConcurrentRemovalsOfOneApplicationTest, NameEveryMovedItemInExactlyOneLogLine) {
    if (GetParam()) {
        // Only the tests' variant of the tool takes the fault from the environment.
        program = makeTestVariantOfRemoveTool(folder);
        extraEnvironment.emplace_back("BRISQO_TEST_TRASH_CROSS_DEVICE", "1");
    }
    int rounds = 3;
    if (const char* asked = std::getenv("BRISQO_CONCURRENT_ROUNDS")) rounds = std::max(1, std::atoi(asked));
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> temporaryFolderOf;
    for (const std::string run : {"first", "second"}) {
        fs::create_directories(folder + "/tmp-" + run);
        temporaryFolderOf[run] = {{"TMPDIR", folder + "/tmp-" + run}};
    }
    for (int round = 0; round < rounds && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round > 0) {
            root = folder + "/root" + std::to_string(round);
            std::string error;
            ASSERT_TRUE(generateSampleMac(root, {}, &error)) << error;
        }
        // A bundle whose copy takes a while, so that the runs meet while one copies.
        std::ofstream(root + "/Applications/Editor.app/Contents/Resources/Assets.car", std::ios::binary)
            << std::string(4 << 20, 'a');
        const pid_t first = start("bi:com.example.editor", "first", temporaryFolderOf["first"]);
        // The second starts 0 to 80 ms after the first, varying by round, as
        // two people or scripts would start them: the runs meet at other
        // moments in each round. Nothing waits on this.
        std::this_thread::sleep_for(std::chrono::milliseconds(round * 37 % 81));
        const pid_t second = start("bi:com.example.editor", "second", temporaryFolderOf["second"]);
        ASSERT_GT(first, 0);
        ASSERT_GT(second, 0);
        std::map<std::string, int> removedBy;  // path: runs that say they removed it
        for (const auto& [run, pid] : {std::pair{std::string("first"), first}, std::pair{std::string("second"), second}}) {
            const int code = exitCodeOf(pid);
            // The later run may find nothing of the application left to name,
            // or its Dock tile already dropped by the other (a failure of its
            // own, which says so).
            const std::string errors = readAll(folder + "/" + run + ".err");
            EXPECT_TRUE(code == 0 || code == 1 || (code == 2 && errors.find("no installed application") != std::string::npos))
                << run << " ended with " << code << ": " << errors;
            for (const auto& item : itemsOf(run)) {
                if (item["kind"] != "file") continue;
                EXPECT_TRUE(item["result"] == "removed" || item["result"] == "gone") << run << ": " << item.dump();
                if (item["result"] == "removed") ++removedBy[item["path"]];
            }
            // What the other run took is gone for this one, not kept.
            std::istringstream lines(readAll(folder + "/" + run + ".out"));
            for (std::string line; std::getline(lines, line);) {
                auto json = nlohmann::json::parse(line, nullptr, false);
                if (!json.is_discarded() && json.contains("failed") && !json.contains("path")) {
                    EXPECT_FALSE(json.contains("error")) << run << ": " << line;
                }
            }
        }
        for (const auto& [path, runs] : removedBy) EXPECT_EQ(runs, 1) << path << " removed by both runs";
        EXPECT_GT(expectEveryTrashEntryNamedOnce(), 0u);
    }
}

namespace {

// The files below a host path (relative path: bytes), links as "-> target".
std::map<std::string, std::string> filesOf(const std::string& top) {
    std::map<std::string, std::string> files;
    if (fs::is_symlink(top)) return {{"", "-> " + fs::read_symlink(top).string()}};
    if (fs::is_regular_file(top)) return {{"", readAll(top)}};
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(top, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string relative = it->path().string().substr(top.size());
        if (it->is_symlink()) files[relative] = "-> " + fs::read_symlink(it->path()).string();
        else if (it->is_regular_file()) files[relative] = readAll(it->path().string());
    }
    return files;
}

}  // namespace

// A removal stopped (Ctrl-Z) while it copies an item to a Trash on another
// file system keeps that item claimed. A second removal of the same
// application waits for it only so long: it names the stopped run on its
// standard error, then fails that item naming it and places nothing of it,
// and removes the rest. Continued, the stopped run's move places the item
// whole, and every Trash entry is named by one log line.
TEST_F(ConcurrentRemovalsTest, ARunWaitingForAStoppedRunsCopyNamesItAndLeavesTheItemToIt) {
    program = makeTestVariantOfRemoveTool(folder);
    extraEnvironment = {{"BRISQO_TEST_TRASH_CROSS_DEVICE", "1"}, {"BRISQO_TEST_LIST_LOCK_BOUND_MS", "300"}};
    // Stopped once the first file of the application's move is copied: it
    // holds the application.
    const pid_t stopped =
        start("bi:com.example.editor", "stopped", {{"BRISQO_TEST_TRASH_FAULT", "1:stop-copying@Editor.app"}});
    ASSERT_GT(stopped, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(stopped, &status, WUNTRACED), stopped);
    ASSERT_TRUE(WIFSTOPPED(status)) << readAll(folder + "/stopped.err");

    const pid_t waiting = start("bi:com.example.editor", "waiting");
    ASSERT_GT(waiting, 0);
    EXPECT_EQ(exitCodeOf(waiting), 1) << readAll(folder + "/waiting.err");
    const std::string named = "(pid " + std::to_string(stopped) + ")";
    // (Of the Dock tile and login item, each run takes what the other has
    // not yet dropped: those are not what is looked at here.)
    // The application the stopped run holds fails naming it, and the files
    // that go with it (its jobs' files) are kept, since the application
    // stays where it is for now.
    std::vector<nlohmann::json> failed, keptWithIt;
    auto errorOf = [](const nlohmann::json& item, const char* field) {
        return item.contains("error") ? item["error"].value(field, std::string()) : std::string();
    };
    for (const auto& item : itemsOf("waiting")) {
        if (item["kind"] != "file") continue;
        if (item["result"] != "failed") EXPECT_EQ(item["result"], "removed") << item.dump();
        else if (errorOf(item, "domain") == platform::kFileChangeLockErrorDomain) failed.push_back(item);
        else keptWithIt.push_back(item);
    }
    ASSERT_EQ(failed.size(), 1u) << readAll(folder + "/waiting.out") << "\nthe stopped run:\n"
                                 << readAll(folder + "/stopped.out") << readAll(folder + "/stopped.err");
    const std::string held = failed.front()["path"];
    EXPECT_EQ(held, "/Applications/Editor.app");
    const std::string message = errorOf(failed.front(), "message");
    EXPECT_NE(message.find(named), std::string::npos) << failed.front().dump();
    EXPECT_NE(message.find(held), std::string::npos) << failed.front().dump();
    for (const auto& item : keptWithIt) {
        EXPECT_EQ(errorOf(item, "domain"), "BrisqoRemovalKept") << item.dump();
        EXPECT_NE(errorOf(item, "message").find(held), std::string::npos) << item.dump();
    }
    EXPECT_NE(readAll(folder + "/waiting.err").find(named + ", which is moving " + held), std::string::npos)
        << readAll(folder + "/waiting.err");
    // Its summary says the application failed, with the holder's error, and
    // calls nothing kept: the ownership check refused nothing.
    const auto summary = summaryOf("waiting");
    ASSERT_TRUE(summary.contains("error")) << summary.dump();
    const auto& error = summary["error"];
    EXPECT_EQ(summary["kept"], 0) << summary.dump();
    EXPECT_EQ(error.value("kept", nlohmann::json()), nlohmann::json::array()) << summary.dump();
    const auto failedPaths = error.value("failed", nlohmann::json::array());
    EXPECT_NE(std::find(failedPaths.begin(), failedPaths.end(), held), failedPaths.end()) << summary.dump();
    const std::string said = error.value("message", "");
    EXPECT_NE(said.find("“" + held + "” failed: " + message), std::string::npos) << said;
    EXPECT_EQ(said.find("was kept"), std::string::npos) << said;
    EXPECT_NE(readAll(folder + "/waiting.err").find("brisqo-remove: " + said), std::string::npos)
        << readAll(folder + "/waiting.err");
    // Nothing of it placed (the waiting run's log names no move of it), the
    // item where it was.
    for (const auto& [original, inTrash] : movedToTrash()) EXPECT_NE(original, held) << "placed at " << inTrash;
    const auto itemBefore = filesOf(root + held);
    EXPECT_FALSE(itemBefore.empty());

    ASSERT_EQ(::kill(stopped, SIGCONT), 0);
    const int code = exitCodeOf(stopped);
    EXPECT_TRUE(code == 0 || code == 1) << code << ": " << readAll(folder + "/stopped.err");
    bool removedByStopped = false;
    for (const auto& item : itemsOf("stopped")) {
        if (item["kind"] != "file") continue;
        EXPECT_TRUE(item["result"] == "removed" || item["result"] == "gone") << item.dump();
        removedByStopped = removedByStopped || (item["path"] == held && item["result"] == "removed");
    }
    EXPECT_TRUE(removedByStopped) << readAll(folder + "/stopped.out");
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + held)));
    std::vector<std::string> placed;
    for (const auto& [original, inTrash] : movedToTrash())
        if (original == held) placed.push_back(inTrash);
    ASSERT_EQ(placed.size(), 1u) << held;
    EXPECT_EQ(filesOf(root + placed.front()), itemBefore) << "the stopped run's move did not end whole";
    EXPECT_GT(expectEveryTrashEntryNamedOnce(), 0u);
}
