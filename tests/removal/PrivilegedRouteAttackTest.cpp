// The privileged route under attack. The helper runs as root, started through
// the stand-in launcher; an ordinary user (a uid without an account, the
// owner of the home folder in the tree) races it from a process of its own,
// swapping entries of its own folders thousands of times while the root
// scripts of a removal are sent again and again. Whatever the interleaving,
// nothing outside the tree changes owner, mode, place or content, and root
// leaves nothing of its own in the user's folders. Pass or fail never depends
// on how the races fall: the attacker keeps swapping until both enough swaps
// and enough requests have happened.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ShellTaskRoutes.h"
#include "platform/Dispatch.h"
#include "platform/FileFlags.h"
#include "platform/SystemLog.h"
#include "removal/BashSudoLauncher.h"
#include "removal/MoveToTrashUsingShellBashScript.h"
#include "removal/RemovePermanentlyBashScript.h"
#include "removal/RootFileOperations.h"
#include "removal/UnlockSystemLockedFilesScript.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

// The attacking user: an ordinary uid with no account on the machine.
constexpr uid_t kUser = 60993;

// A process of the attacking user that repeats one round of swaps until it is
// ended (it also ends with the test process). Its rounds are counted in
// memory shared with the test.
class Swapper {
public:
    // `round` runs in the child: system calls on prepared strings only.
    explicit Swapper(std::function<void()> round) {
        void* shared = ::mmap(nullptr, sizeof(std::atomic<uint64_t>), PROT_READ | PROT_WRITE,
                              MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(shared, MAP_FAILED);
        m_rounds = new (shared) std::atomic<uint64_t>(0);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(3);
            for (;;) {
                round();
                m_rounds->fetch_add(1);
            }
        }
        EXPECT_GT(m_pid, 0);
    }
    ~Swapper() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
        ::munmap(m_rounds, sizeof(std::atomic<uint64_t>));
    }
    uint64_t rounds() const { return m_rounds->load(); }

private:
    pid_t m_pid = -1;
    std::atomic<uint64_t>* m_rounds = nullptr;
};

// Everything observable about a host folder's contents: for each entry its
// type, owner, mode, link target, content and simulated flags.
std::map<std::string, std::string> snapshot(const std::string& folder) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string path = it->path().string();
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        std::string facts = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                            std::to_string(st.st_gid) + " ino " + std::to_string(st.st_ino);
        if (S_ISLNK(st.st_mode)) facts += " -> " + fs::read_symlink(path, ec).string();
        if (S_ISREG(st.st_mode)) facts += " " + readWholeFile(path);
        char flags[32] = {};
        if (!S_ISLNK(st.st_mode) && ::getxattr(path.c_str(), "user.brisqo.flags", flags, sizeof flags - 1) > 0)
            facts += std::string(" flags ") + flags;
        out[path] = facts;
    }
    return out;
}

// Entries of root's own below a folder of the user.
std::vector<std::string> rootOwnedEntries(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && st.st_uid != kUser) out.push_back(it->path().string());
    }
    return out;
}

void chownTree(const std::string& path) {
    ASSERT_EQ(::lchown(path.c_str(), kUser, kUser), 0) << path;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        ASSERT_EQ(::lchown(it->path().c_str(), kUser, kUser), 0) << it->path();
}

class PrivilegedRouteAttack : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root: the helper must run as root and the attacker as another user";
        routes = std::make_unique<ShellTaskRoutes>(root, "com.brisqo.attack");
        // The attacker reaches its home folder in the tree.
        ASSERT_EQ(::chmod(root.physical().c_str(), 0755), 0);
        home = root.phys(root.home());
        root.write(root.home() + "/.keep");
        chownTree(home);
        // Outside the tree: root's own folder, which no request names.
        outside = routes->work + "/outside";
        fs::create_directories(outside + "/Caches/App");
        // The same names as the user's ~/Library/Caches/App/file.
        std::ofstream(outside + "/Caches/App/file") << "root's";
        ASSERT_EQ(::chmod((outside + "/Caches/App/file").c_str(), 0600), 0);
        std::ofstream(outside + "/secret") << "root's";
        ASSERT_EQ(::chmod((outside + "/secret").c_str(), 0600), 0);
        ASSERT_EQ(::setxattr((outside + "/Caches/App/file").c_str(), "user.brisqo.flags", "2", 1, 0), 0);
        fs::create_directories(outside + "/rootonly");
        ASSERT_EQ(::chmod((outside + "/rootonly").c_str(), 0700), 0);
        ASSERT_EQ(::chmod(routes->work.c_str(), 0755), 0);
        platform::setSystemLogSinkForTesting([this](const std::string& line) {
            std::lock_guard lock(logMutex);
            log.push_back(line);
        });
        launcher = BashSudoLauncher::make();
        // The run is the user's: the program's real uid is the attacker's
        // (the helper works for the real user of the program that started
        // it), its effective uid stays root's for the test's own setup.
        // Bash keeps the rights only with -p.
        ASSERT_EQ(::setresuid(kUser, 0, 0), 0);
        BashSudoLauncher::setLauncherCommand({"/bin/bash", "-p", BRISQO_TEST_STAND_IN_LAUNCHER, routes->prompts, routes->refuse});
        hold = launcher->holdForRun();
    }
    void TearDown() override {
        hold.reset();
        if (launcher) launcher->terminate();
        launcher.reset();
        ::setresuid(0, 0, 0);
        platform::setSystemLogSinkForTesting(nullptr);
        routes.reset();
    }

    // Sends one root task's requests to the helper and waits for its outcome.
    bool sendAsRoot(std::vector<RootStep> steps) {
        std::optional<BashTaskExecutionResult> result;
        BashTaskStartInvocation invocation;
        invocation.parameters.useAdminPrivileges = true;
        invocation.parameters.rootSteps = std::move(steps);
        invocation.resultHandler = [&](BashTaskExecutionResult r) { result = std::move(r); };
        launcher->execute(std::move(invocation));
        EXPECT_TRUE(platform::runMainQueueUntil([&] { return result.has_value(); }, 60))
            << "the helper did not answer";
        return result && result->taskPerformed;
    }

    // Sends requests while the attacker swaps, until both have done enough
    // (the time bound only turns a hang into a failure).
    void race(const Swapper& swapper, const std::function<std::vector<RootStep>(int)>& request, int minimumRequests,
              uint64_t minimumSwaps = 2000) {
        ASSERT_TRUE(platform::runMainQueueUntil([&] { return swapper.rounds() > 0; }, 30)) << "the attacker never ran";
        const auto start = std::chrono::steady_clock::now();
        int sent = 0;
        while (sent < minimumRequests || swapper.rounds() < minimumSwaps) {
            ASSERT_TRUE(sendAsRoot(request(sent)));
            ++sent;
            ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(300))
                << sent << " requests, " << swapper.rounds() << " swaps";
        }
    }

    bool logged(const std::string& part) {
        std::lock_guard lock(logMutex);
        for (const auto& line : log)
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    TempRoot root{"tester"};
    std::unique_ptr<ShellTaskRoutes> routes;
    std::shared_ptr<BashSudoLauncher> launcher;
    std::shared_ptr<void> hold;
    std::string home, outside;
    std::mutex logMutex;
    std::vector<std::string> log;
};

// The walk to an item decides each step on the folder it actually entered:
// ~/Library, a link to root's folder at one instant and the real folder at
// the next, never lets a removal or an unlock reach root's folder.
TEST_F(PrivilegedRouteAttack, ALinkSwappedOnTheWayNeverLeadsRootOutOfTheUsersFolders) {
    root.write(root.home() + "/Library/Caches/App/file", "mine");
    ASSERT_TRUE(platform::setFileFlags(root.home() + "/Library/Caches/App/file", platform::kUserImmutableFlag));
    chownTree(home);
    const std::string library = home + "/Library", link = home + "/LibraryLink";
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kUser, kUser), 0);
    const auto before = snapshot(outside);

    const uid_t user = kUser;
    struct Case {
        const char* name;
        std::vector<RootStep> steps;
    } cases[] = {
        {"unlock", UnlockSystemLockedFilesScript({root.home() + "/Library/Caches/App/file"}, user).buildRootSteps()},
        {"remove", RemovePermanentlyBashScript({root.home() + "/Library/Caches/App"}, user).buildRootSteps()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.steps.empty());
        Swapper swapper([a = library.c_str(), b = link.c_str()] {
            ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE);
        });
        race(swapper, [&](int) { return c.steps; }, 100);
    }
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_TRUE(logged("refused, a link on the way")) << "no refusal was logged";
    EXPECT_TRUE(rootOwnedEntries(home).empty());
    EXPECT_EQ(routes->promptCount(), 1u);
}

// The Trash is checked and used through one descriptor: ~/.Trash swapped
// with a link to a folder only root may enter never receives an item there.
TEST_F(PrivilegedRouteAttack, ATrashSwappedForALinkNeverReceivesAnItemElsewhere) {
    constexpr int kItems = 300;
    for (int i = 0; i < kItems; ++i) root.write(root.home() + "/Docs/item-" + std::to_string(i), "mine");
    root.mkdir(root.home() + "/.Trash");
    chownTree(home);
    const std::string trash = home + "/.Trash", link = home + "/TrashLink";
    ASSERT_EQ(::symlink((outside + "/rootonly").c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kUser, kUser), 0);
    const auto before = snapshot(outside);
    const MoveToTrashUsingShellBashScript::User user{"tester", kUser, kUser, root.home() + "/.Trash"};

    Swapper swapper([a = trash.c_str(), b = link.c_str()] { ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE); });
    race(swapper,
         [&](int n) {
             return MoveToTrashUsingShellBashScript({root.home() + "/Docs/item-" + std::to_string(n % kItems)}, user)
                 .buildRootSteps();
         },
         kItems);
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_TRUE(fs::is_empty(outside + "/rootonly"));
    EXPECT_TRUE(rootOwnedEntries(home).empty());
    // Some moves went through: the attack was not simply refused every time.
    EXPECT_TRUE(logged("moved to " + root.home() + "/.Trash/")) << "no item reached the Trash";
}

// Root never makes the user's Trash: with the Trash missing, or a link the
// user plants where it belongs, nothing is created, handed over or changed.
TEST_F(PrivilegedRouteAttack, AMissingTrashIsNeverMadeOrHandedOverByRoot) {
    constexpr int kItems = 100;
    for (int i = 0; i < kItems; ++i) root.write(root.home() + "/Docs/item-" + std::to_string(i), "mine");
    chownTree(home);
    const std::string trash = home + "/.Trash", junk = home + "/junk", secret = outside + "/secret";
    const auto before = snapshot(outside);
    const MoveToTrashUsingShellBashScript::User user{"tester", kUser, kUser, root.home() + "/.Trash"};

    // Whatever root might have made at the name is moved aside, and the name
    // becomes a link to root's file, then nothing again.
    Swapper swapper([t = trash.c_str(), j = junk.c_str(), s = secret.c_str()] {
        ::rename(t, j);
        ::symlink(s, t);
        ::unlink(t);
    });
    race(swapper,
         [&](int n) {
             return MoveToTrashUsingShellBashScript({root.home() + "/Docs/item-" + std::to_string(n % kItems)}, user)
                 .buildRootSteps();
         },
         kItems);
    EXPECT_EQ(snapshot(outside), before);
    EXPECT_TRUE(rootOwnedEntries(home).empty());
    EXPECT_FALSE(fs::exists(junk));
    EXPECT_TRUE(logged("refused, the Trash folder is not the user's own")) << "no refusal was logged";
    for (int i = 0; i < kItems; ++i) EXPECT_TRUE(fs::exists(home + "/Docs/item-" + std::to_string(i))) << i;
    EXPECT_EQ(routes->promptCount(), 1u);
}

}  // namespace

namespace {

// The walk's decision on each folder: a link is followed only in a folder
// that root alone may write; anywhere else it is refused, and the item
// behind it stays.
TEST(RootFileOperationsWalk, ALinkIsFollowedOnlyInAFolderRootAloneWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the folders must belong to root and to another user";
    std::string tmpl = (fs::temp_directory_path() / "brisqo-walk-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    const std::string work = tmpl;
    struct Case {
        const char* name;
        mode_t mode;
        uid_t owner;
        bool followed;
    } cases[] = {
        {"root's alone", 0755, 0, true},
        {"group-writable", 0775, 0, false},
        {"sticky and world-writable", 01777, 0, false},
        {"another user's", 0755, kUser, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = work + "/" + c.name;
        fs::create_directories(folder + "/real");
        std::ofstream(folder + "/real/item") << "x";
        fs::create_symlink("real", folder + "/link");
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
        auto files = RootFileOperations::open(work, 0, 0);
        ASSERT_TRUE(files);
        const auto outcome = files->remove("/" + std::string(c.name) + "/link/item");
        EXPECT_EQ(outcome.done, c.followed) << outcome.detail;
        EXPECT_EQ(fs::exists(folder + "/real/item"), !c.followed);
        if (!c.followed) {
            EXPECT_NE(outcome.detail.find("refused"), std::string::npos) << outcome.detail;
        }
    }
    auto files = RootFileOperations::open(work, 0, 0);
    ASSERT_TRUE(files);
    for (const std::string& bad : {std::string("relative/item"), std::string("/x/../item"), std::string("/"),
                                   std::string("/.brisqo/flags")}) {
        const auto outcome = files->remove(bad);
        EXPECT_FALSE(outcome.done) << bad;
        EXPECT_NE(outcome.detail.find("refused"), std::string::npos) << outcome.detail;
    }
    std::error_code ec;
    fs::remove_all(work, ec);
}

}  // namespace
