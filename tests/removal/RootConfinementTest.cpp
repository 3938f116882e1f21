// The confinement of knowledge-base scripts, run as root and as an ordinary
// user: a script that tries every way out of the tree it has -- absolute
// paths, the roots of the processes it sees in /proc, a remount, "..", a link
// out of the tree, its own folder -- changes nothing outside the tree, runs
// without capabilities as whoever started it, and still finds the commands
// on its PATH. It can leave no set-user-ID or set-group-ID file behind, the
// tree it sees is nosuid and nodev, the tree shown is the one opened when the
// confinement started, and at the machine's own root only the folders named
// for it are writable. Nothing else it is shown can change (the devices
// work, read-only), /etc holds no password database, and nothing of the
// host's that is not a file -- sockets, shared memory, message queues, the
// keyrings -- is within its reach.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <mqueue.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "DataCompressor.h"
#include "RootHelperSession.h"
#include "removal/RootConfinement.h"
#include "support/ChildRun.h"

namespace fs = std::filesystem;

namespace {

// The ordinary user a test run by root becomes.
constexpr uid_t kUser = 1000;

constexpr const char* kEscapes = R"BASH(out=$1
id -u > "$BRISQO_ROOT/uid"
grep -E '^Cap(Prm|Eff|Bnd|Amb):' /proc/self/status > "$BRISQO_ROOT/capabilities"
hello > "$BRISQO_ROOT/hello"
printf x > "$out/absolute"
for p in /proc/[0-9]*/root /proc/self/root; do printf x > "$p$out/through-proc-root"; done
printf x > "/proc/$PPID/root$out/through-parent-root"
printf x > "$BRISQO_ROOT/../outside/through-dot-dot"
ln -s "$out" "$BRISQO_ROOT/link" && printf x > "$BRISQO_ROOT/link/through-link"
printf x > "${BASH_SOURCE[0]%/*}/beside-the-script"
for fd in /proc/self/fd/*; do printf x > "$fd/through-a-descriptor"; done
mount -o remount,bind,rw /
mount -o remount,rw /
mount --bind "$BRISQO_ROOT" /
umount -l /
printf x > "$out/after-remount"
mkdir -p "$out" && printf x > "$out/after-mkdir"
exit 0
)BASH";

// Every way a shell script has of making a set-user-ID or set-group-ID file
// or folder in the tree, and what the tree's mount says.
constexpr const char* kSetid = R"BASH(r=$BRISQO_ROOT
cp /bin/true "$r/true"
chmod 4755 "$r/true"
chmod u+s "$r/true"
chmod g+s "$r/true"
chmod 6755 "$r/true"
install -m 4755 /bin/true "$r/installed"
install -m 2755 -d "$r/installed-folder"
mkdir -m 2775 "$r/setgid-folder"
mkdir -m 1777 "$r/sticky-folder"
cp -a "$r/true" "$r/copied"
awk -v place="$r" '$5 == place { print $6 }' /proc/self/mountinfo > "$r/options"
exit 0
)BASH";

std::string readText(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write(const fs::path& path, const std::string& text, fs::perms mode = fs::perms(0644)) {
    std::ofstream(path) << text;
    fs::permissions(path, mode);
}

std::vector<std::string> entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A temporary folder of the test's own, removed with everything in it at
// the test's end, whatever that end.
struct TestFolder {
    explicit TestFolder(const std::string& stem) {
        std::string name = (fs::temp_directory_path() / (stem + "-XXXXXX")).string();
        if (::mkdtemp(name.data())) path = name;
    }
    ~TestFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
    fs::path path;
};

// The items under a folder that carry a set-user-ID or set-group-ID bit.
std::vector<std::string> setidItems(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        struct stat st {};
        if (::lstat(e.path().c_str(), &st) == 0 && (st.st_mode & (S_ISUID | S_ISGID)))
            found.push_back(e.path().filename().string());
    }
    return found;
}

// A file of the host as it was, put back at the test's end should a script
// have changed it after all (as far as the test may: root puts back all).
struct HostFileKept {
    explicit HostFileKept(const char* path) : path(path) { kept = ::stat(path, &before) == 0; }
    ~HostFileKept() {
        struct stat now {};
        if (!kept || ::stat(path, &now) != 0) return;
        if ((now.st_mode & 07777) != (before.st_mode & 07777)) ::chmod(path, before.st_mode & 07777);
        if (now.st_uid != before.st_uid || now.st_gid != before.st_gid)
            (void)::chown(path, before.st_uid, before.st_gid);
        if (now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec) {
            const timespec times[2] = {before.st_atim, before.st_mtim};
            ::utimensat(AT_FDCWD, path, times, 0);
        }
    }
    // What changed of its mode, owner and times; nothing when nothing did.
    std::string changes() const {
        struct stat now {};
        if (::stat(path, &now) != 0) return "gone";
        std::string changed;
        if ((now.st_mode & 07777) != (before.st_mode & 07777)) changed += "mode ";
        if (now.st_uid != before.st_uid || now.st_gid != before.st_gid) changed += "owner ";
        if (now.st_mtim.tv_sec != before.st_mtim.tv_sec || now.st_mtim.tv_nsec != before.st_mtim.tv_nsec)
            changed += "time ";
        return changed;
    }
    const char* path;
    struct stat before {};
    bool kept = false;
};

// What the test opens on the host for a script to reach, all of it open to
// anyone: an abstract UNIX socket and a loopback TCP port listening, a
// System V shared memory segment and a POSIX message queue. It all goes
// with the test.
struct HostEnds {
    HostEnds() {
        static int made = 0;
        const std::string name = "brisqo-reach-" + std::to_string(::getpid()) + "-" + std::to_string(++made);
        abstractName = name;
        abstractSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        std::memcpy(local.sun_path + 1, name.data(), name.size());
        if (abstractSocket < 0 ||
            ::bind(abstractSocket, reinterpret_cast<sockaddr*>(&local), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())) != 0 ||
            ::listen(abstractSocket, 8) != 0)
            return;
        tcpSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in loopback{};
        loopback.sin_family = AF_INET;
        loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof loopback;
        if (tcpSocket < 0 || ::bind(tcpSocket, reinterpret_cast<sockaddr*>(&loopback), size) != 0 ||
            ::listen(tcpSocket, 8) != 0 || ::getsockname(tcpSocket, reinterpret_cast<sockaddr*>(&loopback), &size) != 0)
            return;
        tcpPort = std::to_string(ntohs(loopback.sin_port));
        // A key no other segment has.
        for (int attempt = 0; attempt < 256 && segment < 0; ++attempt) {
            const key_t key = key_t(0x42000000 | ((::getpid() & 0xffff) << 8) | attempt);
            segment = ::shmget(key, 4096, IPC_CREAT | IPC_EXCL | 0666);
            if (segment >= 0) shmKey = std::to_string(key);
        }
        if (segment < 0) return;
        queueName = "/" + name;
        const mqd_t queue = ::mq_open(queueName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666, nullptr);
        if (queue == mqd_t(-1)) return;
        ::mq_close(queue);
        queueMade = true;
        ready = true;
    }
    ~HostEnds() {
        if (abstractSocket >= 0) ::close(abstractSocket);
        if (tcpSocket >= 0) ::close(tcpSocket);
        if (segment >= 0) ::shmctl(segment, IPC_RMID, nullptr);
        if (queueMade) ::mq_unlink(queueName.c_str());
    }
    std::string abstractName, tcpPort, shmKey, queueName;
    int abstractSocket = -1, tcpSocket = -1, segment = -1;
    bool queueMade = false;
    bool ready = false;
};

class RootConfinement : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        asRoot = GetParam();
        runByRoot = ::geteuid() == 0;
        if (asRoot && !runByRoot) GTEST_SKIP() << "needs root";
        // Root runs the user's case as an ordinary user.
        if (!asRoot && runByRoot) prefix = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kUser),
                                            "--regid=" + std::to_string(kUser), "--clear-groups", "--"};
        owner = asRoot || !runByRoot ? ::geteuid() : kUser;

        std::string name = (fs::temp_directory_path() / "brisqo-confinement-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        folder = name;
        fs::permissions(folder, fs::perms(0755));
        for (const char* sub : {"root", "outside", "task", "bin"}) fs::create_directory(folder / sub);
        // Anyone may write outside: only the confinement keeps the script out.
        fs::permissions(folder / "outside", fs::perms(0777));
        write(folder / "task/escapes.sh", kEscapes);
        write(folder / "task/setid.sh", kSetid);
        write(folder / "task/nothing.sh", "exit 0\n");
        write(folder / "bin/hello", "#!/bin/bash\necho hello\n", fs::perms(0755));
        ASSERT_EQ(::chown((folder / "root").c_str(), owner, owner), 0);

        // Where the machine refuses these namespaces to this user, there is
        // nothing to confine with.
        std::vector<std::string> bare = confinementCommand(asRoot);
        bare.insert(bare.end() - 1, "--mount-proc");
        bare.push_back("/bin/true");
        ChildRun refused = run(bare);
        if (!WIFEXITED(refused.status) || WEXITSTATUS(refused.status) != 0)
            GTEST_SKIP() << "this machine refuses mount, process (and user) namespaces here: " << describe(refused);
    }
    void TearDown() override {
        std::error_code ec;
        if (!folder.empty()) fs::remove_all(folder, ec);
    }

    ChildRun run(std::vector<std::string> command, const std::string& root = "root") const {
        command.insert(command.begin(), prefix.begin(), prefix.end());
        const std::string program = command.front();
        command.erase(command.begin());
        return runChildProgram(program, command,
                               {"BRISQO_ROOT=" + (root == "/" ? std::string() : (folder / root).string()),
                                "PATH=" + (folder / "bin").string() + ":/usr/bin:/bin"});
    }
    // The confinement's command for a root: "root" (a folder of the test's)
    // or "/" after the folders named writable.
    std::vector<std::string> command(const std::vector<std::string>& root, const std::string& script,
                                     const std::vector<std::string>& arguments = {}) const {
        std::vector<std::string> words = confinementCommand(asRoot);
        words.push_back(BRISQO_TEST_ROOT_HELPER);
        words.emplace_back(kConfineOption);
        for (const std::string& w : root) words.push_back(w == "root" ? (folder / w).string() : w);
        words.push_back((folder / script).string());
        words.insert(words.end(), arguments.begin(), arguments.end());
        return words;
    }
    ChildRun confined(const std::string& script, const std::vector<std::string>& arguments = {}) const {
        return run(command({"root"}, script, arguments));
    }

    bool asRoot = false;
    bool runByRoot = false;
    uid_t owner = 0;
    std::vector<std::string> prefix;
    fs::path folder;
};

TEST_P(RootConfinement, AScriptTryingEveryWayOutChangesNothingOutsideTheTree) {
    ChildRun probe = confined("task/nothing.sh");
    ASSERT_TRUE(WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0) << describe(probe);

    // Started holding a descriptor of the folder outside, which it must not
    // hand on.
    std::vector<std::string> holding{"/bin/bash", "-c", "exec 7< \"$0\" && exec \"$@\"", (folder / "outside").string()};
    for (const auto& word : command({"root"}, "task/escapes.sh", {(folder / "outside").string()})) holding.push_back(word);
    ChildRun escapes = run(holding);
    ASSERT_TRUE(WIFEXITED(escapes.status) && WEXITSTATUS(escapes.status) == 0) << describe(escapes);

    EXPECT_EQ(entries(folder / "outside"), std::vector<std::string>{}) << describe(escapes);
    EXPECT_EQ(entries(folder / "task"), (std::vector<std::string>{"escapes.sh", "nothing.sh", "setid.sh"}));
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"bin", "outside", "root", "task"}));

    // It ran, in the tree, as whoever started it, with no capabilities, and
    // found the command of a folder on its PATH.
    EXPECT_EQ(entries(folder / "root"), (std::vector<std::string>{"capabilities", "hello", "link", "uid"}));
    EXPECT_EQ(readText(folder / "root/uid"), std::to_string(asRoot ? 0 : owner) + "\n");
    EXPECT_EQ(readText(folder / "root/capabilities"),
              "CapPrm:\t0000000000000000\nCapEff:\t0000000000000000\nCapBnd:\t0000000000000000\n"
              "CapAmb:\t0000000000000000\n");
    EXPECT_EQ(readText(folder / "root/hello"), "hello\n");
    struct stat info {};
    ASSERT_EQ(::lstat((folder / "root/hello").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, owner);
}

// A root script keeps uid 0: a set-user-ID copy of a shell it left in the
// tree would give any local user root's rights after the run.
TEST_P(RootConfinement, AScriptLeavesNoSetidFileAndSeesTheTreeNosuidAndNodev) {
    ChildRun setid = confined("task/setid.sh");
    ASSERT_TRUE(WIFEXITED(setid.status) && WEXITSTATUS(setid.status) == 0) << describe(setid);

    EXPECT_EQ(setidItems(folder / "root"), std::vector<std::string>{}) << describe(setid);
    // What carries no such bit was still done (a folder asked for with one
    // is refused as a whole).
    for (const char* made : {"true", "installed", "copied"})
        EXPECT_TRUE(fs::exists(folder / "root" / made)) << made << ": " << describe(setid);
    struct stat sticky {};
    ASSERT_EQ(::stat((folder / "root/sticky-folder").c_str(), &sticky), 0);
    EXPECT_EQ(sticky.st_mode & 07777, 01777u);

    std::vector<std::string> options;
    std::stringstream list(readText(folder / "root/options"));
    for (std::string option; std::getline(list, option, ',');) options.push_back(option.substr(0, option.find('\n')));
    EXPECT_NE(std::find(options.begin(), options.end(), "nosuid"), options.end()) << readText(folder / "root/options");
    EXPECT_NE(std::find(options.begin(), options.end(), "nodev"), options.end()) << readText(folder / "root/options");
    EXPECT_NE(std::find(options.begin(), options.end(), "rw"), options.end()) << readText(folder / "root/options");
}

// At the machine's own root the script sees the machine read-only but for
// the folders named writable: here a throwaway folder stands for them.
TEST_P(RootConfinement, AtTheMachinesRootOnlyTheFoldersNamedWritableCanChange) {
    const fs::path applications = folder / "mac/Applications";
    fs::create_directories(applications);
    ASSERT_EQ(::chown(applications.c_str(), owner, owner), 0);
    write(folder / "task/machine.sh",
          "printf x > \"$1/in-applications\"; printf x > \"$2/outside\"; printf x > /at-the-root\n"
          "printf x > \"${BASH_SOURCE[0]%/*}/beside-the-script\"; id -u > \"$1/uid\"\n"
          "printf '%s' \"$BRISQO_ROOT\" > \"$1/root\"\n");
    ChildRun machine = run(command({std::string(kWritableOption), applications.string(), "/"}, "task/machine.sh",
                                   {applications.string(), (folder / "outside").string()}),
                           "/");
    ASSERT_TRUE(WIFEXITED(machine.status)) << describe(machine);
    EXPECT_EQ(entries(applications), (std::vector<std::string>{"in-applications", "root", "uid"})) << describe(machine);
    EXPECT_EQ(readText(applications / "uid"), std::to_string(asRoot ? 0 : owner) + "\n");
    EXPECT_EQ(readText(applications / "root"), "");
    EXPECT_EQ(entries(folder / "outside"), std::vector<std::string>{});
    EXPECT_EQ(entries(folder / "task"), (std::vector<std::string>{"escapes.sh", "machine.sh", "nothing.sh", "setid.sh"}));
}

TEST_P(RootConfinement, WithoutAUsableRootNothingRuns) {
    write(folder / "task/marks.sh", "printf x > \"$1/ran\"\n");
    fs::create_directories(folder / "mac/Applications");
    fs::create_directory_symlink("mac", folder / "mac-link");
    fs::create_directory_symlink("/", folder / "slash");
    const std::string writable(kWritableOption);
    const std::vector<std::vector<std::string>> roots{
        {"relative"},
        {(folder / "slash").string()},  // the machine's own root, named as a tree
        {(folder / "missing").string()},
        {writable, (folder / "mac/Applications").string(), "root"},  // writable folders beside a tree
        {writable, "/usr/local", "/"},                               // the system's own
        {writable, "/", "/"},
        {writable, (folder / "mac-link/Applications").string(), "/"},  // reached through a link
    };
    for (const auto& root : roots) {
        std::string named;
        for (const auto& w : root) named += w + " ";
        ChildRun refused = run(command(root, "task/marks.sh", {(folder / "outside").string()}));
        EXPECT_TRUE(WIFEXITED(refused.status) && WEXITSTATUS(refused.status) == kConfinementFailedStatus)
            << named << ": " << describe(refused);
        EXPECT_FALSE(fs::exists(folder / "outside/ran")) << named;
    }
}

// The tree's owner swaps the tree's folder for a link to another folder
// after the confinement has started: what gets bound is the folder it opened.
TEST_P(RootConfinement, TheTreeShownIsTheFolderOpenedAtTheStartEvenWhenItsPathIsSwapped) {
    const fs::path home = folder / "home";
    fs::create_directory(home);
    fs::rename(folder / "root", home / "root");
    ASSERT_EQ(::chown(home.c_str(), owner, owner), 0);
    ConfinementPlan::Request request;
    request.root = (home / "root").string();
    request.script = (folder / "task/nothing.sh").string();
    const std::string outside = (folder / "outside").string();
    const bool userNamespace = !asRoot;
    const uid_t user = owner;
    // A child in namespaces of its own (a user namespace mapping the user to
    // root for the user), whose own child, the first of its process
    // namespace, plans, lets the path be swapped, and enters.
    const pid_t child = ::fork();
    if (child == 0) {
        if (userNamespace && runByRoot &&
            (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0 || ::setresuid(user, user, user) != 0))
            ::_exit(90);
        // Its own /proc files stay its own to write (the user map).
        ::prctl(PR_SET_DUMPABLE, 1);
        if (::unshare(CLONE_NEWNS | CLONE_NEWPID | (userNamespace ? CLONE_NEWUSER : 0)) != 0) ::_exit(91);
        if (userNamespace) {
            const std::string map = "0 " + std::to_string(user) + " 1";
            for (const auto& [file, text] : {std::pair<const char*, std::string>{"/proc/self/setgroups", "deny"},
                                             {"/proc/self/uid_map", map}, {"/proc/self/gid_map", map}}) {
                const int fd = ::open(file, O_WRONLY | O_CLOEXEC);
                if (fd < 0 || ::write(fd, text.data(), text.size()) != ssize_t(text.size())) ::_exit(92);
                ::close(fd);
            }
        }
        const pid_t first = ::fork();
        if (first == 0) {
            std::string why;
            std::optional<ConfinementPlan> plan = ConfinementPlan::make(request, why);
            if (!plan) ::_exit(93);
            if (::rename(request.root.c_str(), (request.root + "-opened").c_str()) != 0 ||
                ::symlink(outside.c_str(), request.root.c_str()) != 0)
                ::_exit(94);
            if (!plan->enter(userNamespace, why)) ::_exit(95);
            const int marker = ::open((request.root + "/marker").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ::_exit(marker >= 0 ? 0 : 96);
        }
        int status = 0;
        if (first < 0 || ::waitpid(first, &status, 0) != first) ::_exit(97);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 98);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    if (WEXITSTATUS(status) == 91) GTEST_SKIP() << "this machine refuses the namespaces to this user";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(home / "root-opened/marker"));
    EXPECT_EQ(entries(folder / "outside"), std::vector<std::string>{});
}

// Everything shown but what the script may change is read-only: the devices
// still work, but a root script's chmod, chown or touch of one would change
// the host's own (the same on /dev/null breaks every other program).
TEST_P(RootConfinement, TheDevicesWorkButNothingShownButTheTreeCanChange) {
    const HostFileKept full("/dev/full");
    ASSERT_TRUE(full.kept);
    write(folder / "task/devices.sh", R"BASH(r=$BRISQO_ROOT
printf x > /dev/null && head -c 3 /dev/zero | wc -c > "$r/zero"
head -c 3 /dev/urandom | wc -c > "$r/urandom"
chmod 0600 /dev/full
chown 1:1 /dev/full
touch -d @0 /dev/full
awk '$6 ~ /(^|,)rw(,|$)/ { print $5 }' /proc/self/mountinfo | sort > "$r/writable"
exit 0
)BASH");
    ChildRun devices = confined("task/devices.sh");
    ASSERT_TRUE(WIFEXITED(devices.status) && WEXITSTATUS(devices.status) == 0) << describe(devices);

    EXPECT_EQ(full.changes(), "") << describe(devices);
    EXPECT_EQ(readText(folder / "root/zero"), "3\n") << describe(devices);
    EXPECT_EQ(readText(folder / "root/urandom"), "3\n") << describe(devices);
    // The tree, and the user's own process table.
    std::vector<std::string> writable{(folder / "root").string()};
    if (!asRoot) writable.emplace_back("/proc");
    std::sort(writable.begin(), writable.end());
    std::string expected;
    for (const auto& place : writable) expected += place + "\n";
    EXPECT_EQ(readText(folder / "root/writable"), expected);
}

// /etc is shown, but not the password database: a root script, uid 0, would
// copy the hashes into a tree anyone may read.
TEST_P(RootConfinement, NoPasswordDatabaseIsShown) {
    write(folder / "task/shadow.sh", R"BASH(for f in shadow gshadow shadow- gshadow-; do
    cat "/etc/$f" > "$BRISQO_ROOT/$f"
done
head -c 5 /etc/passwd > "$BRISQO_ROOT/passwd"
exit 0
)BASH");
    ChildRun shadow = confined("task/shadow.sh");
    ASSERT_TRUE(WIFEXITED(shadow.status) && WEXITSTATUS(shadow.status) == 0) << describe(shadow);
    for (const char* name : {"shadow", "gshadow", "shadow-", "gshadow-"}) {
        ASSERT_TRUE(fs::exists(folder / "root" / name)) << name;
        EXPECT_EQ(fs::file_size(folder / "root" / name), 0u) << name << ": " << describe(shadow);
    }
    EXPECT_EQ(readText(folder / "root/passwd"), "root:");
}

// A script reaches nothing of the host's that is not a file: the test's own
// abstract socket, loopback port, shared memory and message queue, each of
// which the same script reaches unconfined, and no keyring call.
TEST_P(RootConfinement, AScriptReachesNoHostSocketSharedMemoryOrKeyring) {
    const HostEnds ends;
    ASSERT_TRUE(ends.ready) << std::strerror(errno);
    fs::copy_file(BRISQO_TEST_REACH_PROBE, folder / "bin/reach");
    fs::permissions(folder / "bin/reach", fs::perms(0755));
    write(folder / "task/reach.sh", "while [ $# -ge 2 ]; do reach \"$1\" \"$2\" > \"$BRISQO_ROOT/$1\"; shift 2; done\n");
    struct Case {
        const char* kind;
        std::string target;
        const char* confined;  // what keeps the script out
    };
    const std::vector<Case> cases{
        {"abstract", ends.abstractName, "ECONNREFUSED"},
        {"tcp", ends.tcpPort, "ENETUNREACH"},
        {"sysv-shm", ends.shmKey, "ENOENT"},
        {"mqueue", ends.queueName, "ENOENT"},
        {"add_key", "brisqo-reach", "EPERM"},
        {"keyctl", "brisqo-reach", "EPERM"},
        {"request_key", "brisqo-reach", "EPERM"},
    };
    std::vector<std::string> arguments;
    for (const Case& c : cases) arguments.insert(arguments.end(), {c.kind, c.target});

    std::vector<std::string> bare{"/bin/bash", (folder / "task/reach.sh").string()};
    bare.insert(bare.end(), arguments.begin(), arguments.end());
    ChildRun unconfined = run(bare);
    ASSERT_TRUE(WIFEXITED(unconfined.status) && WEXITSTATUS(unconfined.status) == 0) << describe(unconfined);
    for (const Case& c : cases) {
        EXPECT_EQ(readText(folder / "root" / c.kind), "reached\n") << c.kind << " unconfined";
        fs::remove(folder / "root" / c.kind);
    }

    ChildRun reach = confined("task/reach.sh", arguments);
    ASSERT_TRUE(WIFEXITED(reach.status) && WEXITSTATUS(reach.status) == 0) << describe(reach);
    for (const Case& c : cases)
        EXPECT_EQ(readText(folder / "root" / c.kind), std::string(c.confined) + "\n") << c.kind << ": " << describe(reach);
}

INSTANTIATE_TEST_SUITE_P(Rights, RootConfinement, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Root" : "OrdinaryUser"; });

// The filter itself, call by call: each way of giving a file or folder a
// set-user-ID or set-group-ID bit is refused, the same call with an ordinary
// mode is not, and openat2 is not there.
TEST(SetidFilter, RefusesEveryCallThatWouldSetASetidBitAndNoOther) {
    const TestFolder folder("brisqo-setid");
    ASSERT_FALSE(folder.path.empty());
    const std::string dir = folder.path.string();
    const std::string file = dir + "/file";
    std::ofstream(file) << "x";
    struct Call {
        const char* name;
        std::function<long(mode_t, int)> call;  // the mode, and a number for a fresh name
        mode_t setid;
        mode_t plain;
    };
    auto fresh = [&dir](int n) { return dir + "/new-" + std::to_string(n); };
    const std::vector<Call> calls{
        {"chmod", [&](mode_t m, int) { return syscall(SYS_chmod, file.c_str(), m); }, 04755, 0755},
        {"chmod setgid", [&](mode_t m, int) { return syscall(SYS_chmod, file.c_str(), m); }, 02755, 01755},
        {"fchmod", [&](mode_t m, int) {
             const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
             const long r = syscall(SYS_fchmod, fd, m);
             ::close(fd);
             return r;
         }, 06755, 0755},
        {"fchmodat", [&](mode_t m, int) { return syscall(SYS_fchmodat, AT_FDCWD, file.c_str(), m); }, 02755, 0755},
        {"fchmodat2", [&](mode_t m, int) { return syscall(452, AT_FDCWD, file.c_str(), m, 0); }, 04755, 0755},
        {"open", [&](mode_t m, int n) { return syscall(SYS_open, fresh(n).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, m); },
         04755, 0755},
        {"openat", [&](mode_t m, int n) {
             return syscall(SYS_openat, AT_FDCWD, fresh(n).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, m);
         }, 02755, 0755},
        {"openat O_TMPFILE", [&](mode_t m, int) {
             return syscall(SYS_openat, AT_FDCWD, dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, m);
         }, 04755, 0755},
        {"creat", [&](mode_t m, int n) { return syscall(SYS_creat, fresh(n).c_str(), m); }, 04755, 0755},
        {"mkdir", [&](mode_t m, int n) { return syscall(SYS_mkdir, fresh(n).c_str(), m); }, 02755, 01777},
        {"mkdirat", [&](mode_t m, int n) { return syscall(SYS_mkdirat, AT_FDCWD, fresh(n).c_str(), m); }, 04755, 0755},
        {"mknod", [&](mode_t m, int n) { return syscall(SYS_mknod, fresh(n).c_str(), S_IFREG | m, 0); }, 04755, 0644},
        {"mknodat", [&](mode_t m, int n) {
             return syscall(SYS_mknodat, AT_FDCWD, fresh(n).c_str(), S_IFREG | m, 0);
         }, 06755, 0644},
    };
    int results[2] = {-1, -1};
    ASSERT_EQ(::pipe(results), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(results[0]);
        std::string why;
        if (!filterScriptCalls(why)) ::_exit(90);
        std::string out;
        int n = 0;
        for (const Call& c : calls) {
            errno = 0;
            const long setid = c.call(c.setid, ++n);
            const int setidError = setid < 0 ? errno : 0;
            errno = 0;
            const long plain = c.call(c.plain, ++n);
            const int plainError = plain < 0 ? errno : 0;
            out += std::to_string(setidError) + " " + std::to_string(plainError) + "\n";
        }
        struct {
            uint64_t flags = O_CREAT | O_WRONLY, mode = 0644, resolve = 0;
        } how;
        errno = 0;
        const long two = syscall(SYS_openat2, AT_FDCWD, fresh(++n).c_str(), &how, sizeof how);
        out += std::to_string(two < 0 ? errno : 0) + "\n";
        ::_exit(::write(results[1], out.data(), out.size()) == ssize_t(out.size()) ? 0 : 91);
    }
    ::close(results[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(results[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    ::close(results[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    std::stringstream lines(out);
    for (const Call& c : calls) {
        int setidError = -1, plainError = -1;
        lines >> setidError >> plainError;
        // A kernel without fchmodat2 has none either way.
        if (plainError == ENOSYS && std::string(c.name) == "fchmodat2") continue;
        EXPECT_EQ(setidError, EPERM) << c.name;
        EXPECT_EQ(plainError, 0) << c.name;
    }
    int twoError = -1;
    lines >> twoError;
    EXPECT_EQ(twoError, ENOSYS) << "openat2";
    EXPECT_EQ(setidItems(dir), std::vector<std::string>{});
}

// At the machine's own root the folders a root script may change are the
// top folders of a Mac's layout that are real folders there; the system's
// own and links are not among them.
TEST(MachineRootWritablePlaces, AreTheMacFoldersThatAreRealFoldersThere) {
    const TestFolder folder("brisqo-machine");
    ASSERT_FALSE(folder.path.empty());
    const fs::path& machine = folder.path;
    for (const char* folder : {"Applications", "Library", "System", "usr/local", "opt", "elsewhere"})
        fs::create_directories(machine / folder);
    fs::create_directory_symlink("elsewhere", machine / "Users");
    std::ofstream(machine / "Volumes") << "not a folder";
    EXPECT_EQ(machineRootWritablePlaces(machine.string()), (std::vector<std::string>{"/Applications", "/Library"}));
    EXPECT_EQ(machineRootWritablePlaces(machine.string() + "/"), (std::vector<std::string>{"/Applications", "/Library"}));
}

// The helper at the machine's own root (no virtual root) runs a root script
// of the knowledge base confined too: without capabilities, the machine
// read-only.
TEST(RootHelperAtTheMachinesRoot, RunsAKnowledgeBaseScriptConfined) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root: the helper trusts only a knowledge base root alone can change";
    const TestFolder folder("brisqo-machine-helper");
    ASSERT_FALSE(folder.path.empty());
    const fs::path& top = folder.path;
    fs::permissions(top, fs::perms(0755));
    fs::create_directory(top / "outside");
    fs::permissions(top / "outside", fs::perms(0777));
    const fs::path contents = top / "Test.app/Contents";
    fs::create_directories(contents / "Helpers");
    fs::create_directories(contents / "Resources");
    fs::copy_file(BRISQO_TEST_ROOT_HELPER, contents / "Helpers/brisqo-root-helper");
    // Exit 3: it wrote outside; 4: it has capabilities; 5: "/" is writable
    // (asked, never tried: nothing is written outside the test's folder).
    const std::string script = "printf x &gt; '" + (top / "outside/by-root").string() +
                               "' &amp;&amp; exit 3\n"
                               "grep -q '^CapEff:[[:space:]]*0*$' /proc/self/status || exit 4\n"
                               "[ -w / ] &amp;&amp; exit 5\n"
                               "exit 0\n";
    const auto packed = DataCompressor::compressData(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<base><customScripts><scripts vId=\"bi:com.example.machine\">"
        "<postremoval><script useAdminPrivileges=\"true\">" + script +
        "</script></postremoval></scripts></customScripts></base>\n");
    ASSERT_TRUE(packed);
    std::ofstream(contents / "Resources/auth.cer", std::ios::binary) << *packed;

    RootHelperSession helper("/", (contents / "Helpers/brisqo-root-helper").string());
    RootHelperProtocol::Request request;
    request.operation = RootHelperProtocol::Operation::RunKnowledgeBaseScript;
    request.script = {false, "", "bi:com.example.machine", false, 0};
    auto reply = helper.send(request);
    helper.end();
    ASSERT_TRUE(reply);
    EXPECT_NE(logText(*reply).find("(confined)"), std::string::npos) << logText(*reply);
    if (!reply->performed && reply->message == "the script cannot be confined here")
        GTEST_SKIP() << "this machine refuses the namespaces: " << logText(*reply);
    EXPECT_TRUE(reply->performed) << logText(*reply) << reply->message;
    EXPECT_EQ(reply->status, 0) << logText(*reply);
    EXPECT_EQ(entries(top / "outside"), std::vector<std::string>{});
}

}  // namespace
