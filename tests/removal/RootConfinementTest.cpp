// The confinement of knowledge-base scripts, run as root and as an ordinary
// user: a script that tries every way out of the tree it has -- absolute
// paths, the roots of the processes it sees in /proc, a remount, "..", a link
// out of the tree, its own folder -- changes nothing outside the tree, runs
// without capabilities as whoever started it, and still finds the commands
// on its PATH.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
mount -o remount,bind,rw /
mount -o remount,rw /
mount --bind "$BRISQO_ROOT" /
umount -l /
printf x > "$out/after-remount"
mkdir -p "$out" && printf x > "$out/after-mkdir"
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

class RootConfinement : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        asRoot = GetParam();
        const bool runByRoot = ::geteuid() == 0;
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
        write(folder / "task/confine.sh", std::string(rootConfinementScript()));
        write(folder / "task/escapes.sh", kEscapes);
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

    ChildRun run(std::vector<std::string> command) const {
        command.insert(command.begin(), prefix.begin(), prefix.end());
        const std::string program = command.front();
        command.erase(command.begin());
        return runChildProgram(program, command,
                               {"BRISQO_ROOT=" + (folder / "root").string(),
                                "PATH=" + (folder / "bin").string() + ":/usr/bin:/bin"});
    }
    ChildRun confined(const std::string& script, std::vector<std::string> arguments) const {
        std::vector<std::string> command = confinementCommand(asRoot);
        for (const auto& a : {"/bin/bash", "task/confine.sh", "root", script.c_str()})
            command.push_back(std::string(a).find('/') == 0 ? a : (folder / a).string());
        command.insert(command.end(), arguments.begin(), arguments.end());
        return run(command);
    }

    bool asRoot = false;
    uid_t owner = 0;
    std::vector<std::string> prefix;
    fs::path folder;
};

TEST_P(RootConfinement, AScriptTryingEveryWayOutChangesNothingOutsideTheTree) {
    ChildRun probe = confined("task/nothing.sh", {});
    ASSERT_TRUE(WIFEXITED(probe.status) && WEXITSTATUS(probe.status) == 0) << describe(probe);

    ChildRun escapes = confined("task/escapes.sh", {(folder / "outside").string()});
    ASSERT_TRUE(WIFEXITED(escapes.status) && WEXITSTATUS(escapes.status) == 0) << describe(escapes);

    EXPECT_EQ(entries(folder / "outside"), std::vector<std::string>{}) << describe(escapes);
    EXPECT_EQ(entries(folder / "task"), (std::vector<std::string>{"confine.sh", "escapes.sh", "nothing.sh"}));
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

TEST_P(RootConfinement, WithoutAUsableRootNothingRuns) {
    write(folder / "task/marks.sh", "printf x > \"$1/ran\"\n");
    for (const std::string& root : {std::string("relative"), std::string("/"), (folder / "missing").string()}) {
        std::vector<std::string> command = confinementCommand(asRoot);
        for (const auto& a : {std::string("/bin/bash"), (folder / "task/confine.sh").string(), root,
                              (folder / "task/marks.sh").string(), (folder / "outside").string()})
            command.push_back(a);
        ChildRun refused = run(command);
        EXPECT_TRUE(WIFEXITED(refused.status) && WEXITSTATUS(refused.status) == kConfinementFailedStatus)
            << root << ": " << describe(refused);
        EXPECT_FALSE(fs::exists(folder / "outside/ran")) << root;
    }
}

INSTANTIATE_TEST_SUITE_P(Rights, RootConfinement, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Root" : "OrdinaryUser"; });

}  // namespace
