// brisqo-remove on its own copy of the sample Mac: what goes, where it goes,
// what stays, and what it says about it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sys/xattr.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ProcessTable.h"
#include "sample-tree/SampleTree.h"
#include "support/ChildRun.h"
#include "support/StoppedLockHolder.h"
#include "tools/TestVariantBundle.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHome = "/Users/appleseed";

std::string fileBytes(const std::string& physical);

class BrisqoRemoveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brisqo-remove-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        root = folder + "/root";
        std::string error;
        ASSERT_TRUE(generateSampleMac(root, {}, &error)) << error;
        // Editor is a session login item too.
        write(std::string(kHome) + "/Library/Preferences/com.apple.loginitems.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>SessionItems</key><dict>"
              "<key>CustomListItems</key><array><dict><key>Name</key><string>Editor</string><key>Path</key>"
              "<string>/Applications/Editor.app</string></dict></array></dict></dict></plist>\n");
        // A name that is shell text, with a newline, among Editor's files.
        write(hostile, "x");
        // A preferences file that Player lists too.
        write(shared, "x");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    void write(const std::string& logical, const std::string& contents) const {
        fs::create_directories(fs::path(root + logical).parent_path());
        std::ofstream(root + logical, std::ios::binary) << contents;
    }
    bool exists(const std::string& logical) const {
        return fs::exists(fs::symlink_status(root + logical));
    }
    void writeBundle(const std::string& bundle, const std::string& identifier, const std::string& name) const {
        write(bundle + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleIdentifier</key><string>" + identifier + "</string><key>CFBundleExecutable</key>"
              "<string>" + name + "</string><key>CFBundleName</key><string>" + name + "</string></dict></plist>\n");
        write(bundle + "/Contents/MacOS/" + name, "#!/bin/sh\n");
    }
    // Every entry below the folder, relative names.
    std::vector<std::string> entriesOf(const std::string& logical) const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root + logical, ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    struct Run {
        int exitCode = -1;
        std::vector<nlohmann::json> items;
        nlohmann::json summary;
        std::string errors;
        std::string report;  // how it ended and what it wrote
    };
    Run run(const std::vector<std::string>& arguments, std::vector<std::string> environment = {}) const {
        environment.push_back("BRISQO_ROOT=" + root);
        environment.push_back("BRISQO_SHIM_LOG=" + folder + "/shims.log");
        const std::string tool = program.empty() ? std::string(BRISQO_REMOVE_TOOL) : program;
        std::vector<std::string> command = launcher;
        command.push_back(tool);
        command.insert(command.end(), arguments.begin(), arguments.end());
        const std::string first = command.front();
        command.erase(command.begin());
        return resultOf(runChildProgram(first, command, environment));
    }
    // The same, with the test tracing the tool from its start (as a debugger
    // would): the tool starts as the test's child under PTRACE_TRACEME, and
    // every stop is continued with its signal.
    Run runTraced(const std::vector<std::string>& arguments, std::vector<std::string> environment = {}) const {
        environment.push_back("BRISQO_ROOT=" + root);
        const std::string tool = program.empty() ? std::string(BRISQO_REMOVE_TOOL) : program;
        std::vector<std::string> argumentStrings{tool};
        argumentStrings.insert(argumentStrings.end(), arguments.begin(), arguments.end());
        std::vector<std::string> environmentStrings = environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            const std::string name = text.substr(0, text.find('='));
            bool replaced = false;
            for (const auto& e : environment) replaced = replaced || e.rfind(name + "=", 0) == 0;
            if (!replaced) environmentStrings.push_back(text);
        }
        std::vector<char*> argv, envp;
        for (auto& a : argumentStrings) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : environmentStrings) envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string outPath = folder + "/traced.out", errPath = folder + "/traced.err";
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(90);
            if (::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0) ::_exit(91);
            ::execve(tool.c_str(), argv.data(), envp.data());
            ::_exit(92);
        }
        ::close(out);
        ::close(err);
        ChildRun traced;
        for (;;) {
            if (::waitpid(child, &traced.status, 0) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (!WIFSTOPPED(traced.status)) break;
            // The stop at the start of the program is the tracer's own.
            const int signal = WSTOPSIG(traced.status) == SIGTRAP ? 0 : WSTOPSIG(traced.status);
            ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(intptr_t(signal)));
        }
        traced.output = fileBytes(outPath);
        traced.errors = fileBytes(errPath);
        return resultOf(traced);
    }
    static Run resultOf(const ChildRun& child) {
        Run result;
        result.exitCode = WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1;
        result.errors = child.errors;
        result.report = describe(child);
        std::istringstream lines(child.output);
        for (std::string line; std::getline(lines, line);) {
            auto json = nlohmann::json::parse(line, nullptr, false);
            if (json.is_discarded()) continue;
            if (json.contains("path")) result.items.push_back(json);
            else result.summary = json;
        }
        return result;
    }
    // The paths of the run's lines with that result.
    static std::set<std::string> withResult(const Run& run, const std::string& result) {
        std::set<std::string> paths;
        for (const auto& item : run.items)
            if (item["result"] == result) paths.insert(item["path"].get<std::string>());
        return paths;
    }
    std::string shimLog() const {
        std::ifstream in(folder + "/shims.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // From now on the tool runs from a copy of the program's bundle whose
    // brisqo-remove and command shims are the tests' variants.
    void useTheTestVariant() { program = makeTestVariantOfRemoveTool(folder); }
    // The stand-in launcher, recording each password prompt in `prompts`
    // and refusing while `folder`/refuse exists.
    std::string standInLauncher() const {
        const std::string launcher = folder + "/launcher";
        std::ofstream out(launcher);
        out << "#!/bin/bash\nexec /bin/bash '" << BRISQO_TEST_STAND_IN_LAUNCHER << "' '" << prompts() << "' '" << folder
            << "/refuse' \"$@\"\n";
        out.close();
        fs::permissions(launcher, fs::perms::owner_all);
        return launcher;
    }
    std::string prompts() const { return folder + "/prompts"; }
    size_t promptCount() const {
        std::ifstream in(prompts());
        size_t lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    }
    // A locked file among Editor's: removing it needs the privileged helper.
    std::string lockEditorsFile() const {
        const std::string locked = std::string(kHome) + "/Library/Preferences/com.example.Editor.locked.plist";
        write(locked, "x");
        const std::string flags = "2";  // uchg, where the platform layer and the chflags shim keep it
        EXPECT_EQ(::lsetxattr((root + locked).c_str(), "user.brisqo.flags", flags.data(), flags.size(), 0), 0);
        return locked;
    }

    std::string folder, root;
    std::string program;  // another copy of the tool, when set
    std::vector<std::string> launcher;  // what starts it (another user), when set
    const std::string hostile = std::string(kHome) + "/Library/Preferences/com.example.Editor.$(touch PWNED)\nx.plist";
    const std::string shared = std::string(kHome) + "/Library/Preferences/org.sample.Player.com.example.Editor.plist";
};

TEST_F(BrisqoRemoveToolTest, MovesTheApplicationAndItsOwnFilesToTheTrashAndSaysWhere) {
    const auto before = sampleApplications();
    Run removal = run({"Editor"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    ASSERT_FALSE(removal.items.empty());

    std::map<std::string, nlohmann::json> byPath;
    for (const auto& item : removal.items) byPath[item["path"].get<std::string>()] = item;
    for (const auto& [path, item] : byPath) {
        EXPECT_EQ(item["result"], "removed") << item.dump();
        if (item["kind"] != "file") continue;
        // What moved is in the Trash under the name the line gives.
        ASSERT_TRUE(item.contains("trashPath")) << path;
        const std::string trashPath = item["trashPath"];
        EXPECT_EQ(trashPath.rfind(std::string(kHome) + "/.Trash/", 0), 0u) << trashPath;
        EXPECT_TRUE(exists(trashPath)) << trashPath;
        EXPECT_FALSE(exists(path)) << path;
    }
    EXPECT_EQ(removal.summary["removed"], removal.items.size());
    EXPECT_EQ(removal.summary["failed"], 0);
    EXPECT_TRUE(removal.summary.contains("seconds"));
    EXPECT_TRUE(byPath.count("/Applications/Editor.app"));
    EXPECT_TRUE(byPath.count(hostile));
    // Exactly what moved is listed: the Trash holds one entry per file line.
    size_t files = 0;
    for (const auto& [path, item] : byPath) files += item["kind"] == "file";
    EXPECT_EQ(entriesOf(std::string(kHome) + "/.Trash").size(), files);

    // The other applications and Apple's files stay.
    for (const auto& app : before) {
        if (app.path == "/Applications/Editor.app") continue;
        EXPECT_TRUE(exists(app.path)) << app.path;
    }
    EXPECT_FALSE(byPath.count(shared));
    EXPECT_TRUE(exists(shared));
    EXPECT_TRUE(exists("/System/Applications/Calculator.app"));
    EXPECT_TRUE(exists(std::string(kHome) + "/Library/Preferences/com.apple.finder.plist"));
    // The shell text in a name stayed a name.
    for (const auto& candidate : {folder + "/PWNED", root + "/PWNED", root + kHome + "/PWNED"})
        EXPECT_FALSE(fs::exists(candidate)) << candidate;
    EXPECT_FALSE(fs::exists("PWNED"));

    // The Dock tile and the login item went through the shims.
    EXPECT_NE(shimLog().find("\"import\",\"com.apple.dock\""), std::string::npos) << shimLog();
    std::ifstream dock(root + kHome + "/Library/Preferences/com.apple.dock.plist");
    std::string dockText((std::istreambuf_iterator<char>(dock)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dockText.find("Editor.app"), std::string::npos);
    EXPECT_NE(dockText.find("Safari.app"), std::string::npos);
    std::ifstream login(root + kHome + "/Library/Preferences/com.apple.loginitems.plist");
    std::string loginText((std::istreambuf_iterator<char>(login)), std::istreambuf_iterator<char>());
    EXPECT_EQ(loginText.find("Editor.app"), std::string::npos);
}

TEST_F(BrisqoRemoveToolTest, LockedFilesAreUnlockedByTheScriptBeforeWithOnePromptAndARefusalRemovesNothing) {
    const std::string locked = lockEditorsFile();
    const std::string flags = "2";  // uchg, where the platform layer and the chflags shim keep it
    ASSERT_EQ(::lsetxattr((root + hostile).c_str(), "user.brisqo.flags", flags.data(), flags.size(), 0), 0);
    useTheTestVariant();
    const std::string launcher = standInLauncher();

    // A refused prompt unlocks nothing, so nothing at all is removed, and
    // every line says so.
    std::ofstream(folder + "/refuse") << "";
    Run refused = run({"Editor"}, {"BRISQO_PRIVILEGE_LAUNCHER=" + launcher});
    EXPECT_EQ(refused.exitCode, 1) << refused.report;
    EXPECT_EQ(promptCount(), 1u);
    ASSERT_FALSE(refused.items.empty());
    for (const auto& item : refused.items) {
        EXPECT_EQ(item["result"], "failed") << item.dump();
        EXPECT_TRUE(item.contains("error")) << item.dump();
    }
    EXPECT_EQ(refused.summary["removed"], 0);
    EXPECT_TRUE(exists("/Applications/Editor.app"));
    EXPECT_TRUE(exists(locked));
    EXPECT_TRUE(entriesOf(std::string(kHome) + "/.Trash").empty());
    fs::remove(folder + "/refuse");

    Run removal = run({"Editor"}, {"BRISQO_PRIVILEGE_LAUNCHER=" + launcher});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    std::map<std::string, nlohmann::json> byPath;
    for (const auto& item : removal.items) byPath[item["path"].get<std::string>()] = item;
    for (const auto& path : {locked, hostile}) {
        ASSERT_TRUE(byPath.count(path)) << path;
        EXPECT_EQ(byPath[path]["result"], "removed") << byPath[path].dump();
        EXPECT_FALSE(exists(path)) << path;
        ASSERT_TRUE(byPath[path].contains("trashPath"));
        EXPECT_TRUE(exists(byPath[path]["trashPath"].get<std::string>()));
    }
    // The script before the removal unlocked them, through the privileged
    // helper: what reached the Trash carries no flags.
    for (const auto& path : {locked, hostile}) {
        char flags[32] = {};
        const std::string moved = root + byPath[path]["trashPath"].get<std::string>();
        EXPECT_LT(::lgetxattr(moved.c_str(), "user.brisqo.flags", flags, sizeof flags - 1), 0) << path;
    }
    EXPECT_EQ(promptCount(), 2u);  // one for each run
    for (const auto& candidate : {folder + "/PWNED", root + "/PWNED", root + kHome + "/PWNED"})
        EXPECT_FALSE(fs::exists(candidate)) << candidate;
}

// The privileged helper's lines name each path as it is, escaped once where
// they are printed: removing a locked file whose name holds a newline and
// one whose name holds a space in its place prints two different lines.
TEST_F(BrisqoRemoveToolTest, TheRootHelpersLinesTellANewlineInANameFromASpace) {
    const std::string folder = std::string(kHome) + "/Library/Preferences/com.example.Editor.";
    const std::string withNewline = folder + "a\nb.plist", withSpace = folder + "a b.plist";
    const std::string flags = "2";  // uchg: the helper clears it
    for (const auto& path : {withNewline, withSpace}) {
        write(path, "x");
        ASSERT_EQ(::lsetxattr((root + path).c_str(), "user.brisqo.flags", flags.data(), flags.size(), 0), 0);
    }
    useTheTestVariant();
    Run removal = run({"Editor"}, {"BRISQO_PRIVILEGE_LAUNCHER=" + standInLauncher()});
    ASSERT_EQ(removal.exitCode, 0) << removal.report;
    EXPECT_FALSE(exists(withNewline));
    EXPECT_FALSE(exists(withSpace));
    // The helper's lines that name each path.
    auto linesNaming = [&](const std::string& said) {
        std::set<std::string> found;
        std::istringstream lines(removal.errors);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("brisqo-root-helper: ", 0) == 0 && line.find(" " + said + ": ") != std::string::npos)
                found.insert(line);
        return found;
    };
    const std::set<std::string> newline = linesNaming(folder + "a\\nb.plist"), space = linesNaming(folder + "a b.plist");
    EXPECT_FALSE(newline.empty()) << removal.errors;
    EXPECT_FALSE(space.empty()) << removal.errors;
    EXPECT_NE(newline, space);
}

// The launcher the environment names is for the tests' variant alone: the
// bundle's tool asks pkexec (here a stand-in of the test first on PATH,
// which refuses), and the named launcher never runs.
// The bundle's tool starts the system's own launcher, at its own place,
// whatever the environment names as a launcher and whatever `pkexec` comes
// first on PATH: a program of the user's there would sit between the tool
// and root. Where the system has none (or one others could change), the
// run says so and the locked file's line carries that reason.
TEST_F(BrisqoRemoveToolTest, TheBundlesToolStartsOnlyTheSystemsOwnLauncher) {
    const std::string locked = lockEditorsFile();
    const std::string launcher = standInLauncher();
    fs::create_directory(folder + "/bin");
    {
        std::ofstream out(folder + "/bin/pkexec");
        out << "#!/bin/bash\necho pkexec >> '" << folder << "/pkexec.runs'\nexit 126\n";
    }
    fs::permissions(folder + "/bin/pkexec", fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    Run removal = run({"Editor"}, {"BRISQO_PRIVILEGE_LAUNCHER=" + launcher,
                                   "PATH=" + folder + "/bin:" + (path ? path : "/usr/bin:/bin")});
    EXPECT_EQ(promptCount(), 0u) << "the launcher the environment names ran";
    EXPECT_FALSE(fs::exists(folder + "/pkexec.runs")) << "the pkexec found on PATH ran";
    constexpr const char* kSystemLauncher = "/usr/bin/pkexec";
    if (!platform::onlyRootCanChangeProgram(kSystemLauncher)) {
        // No usable launcher here: nothing is done with rights, and the
        // locked file's line says why.
        EXPECT_EQ(removal.exitCode, 1) << removal.report;
        EXPECT_TRUE(exists(locked));
        EXPECT_TRUE(exists("/Applications/Editor.app"));
        for (const auto& item : removal.items)
            if (item["path"] == locked)
                EXPECT_NE(item["error"]["message"].get<std::string>().find(kSystemLauncher),
                          std::string::npos)
                    << item.dump();
    }
}

// The interruption tests' faults are for the tests' variants alone: the
// bundle's tool and shims read none of them, and remove Editor whole, each
// item moved by its name as on one device (the same file in the Trash).
TEST_F(BrisqoRemoveToolTest, TheBundlesToolAndShimsTakeNoFaultFromTheEnvironment) {
    const std::string preferences = std::string(kHome) + "/Library/Preferences";
    struct stat original {};
    ASSERT_EQ(::lstat((root + "/Applications/Editor.app").c_str(), &original), 0);
    Run removal = run({"Editor"}, {"BRISQO_TEST_TRASH_FAULT=1:kill", "BRISQO_TEST_TRASH_CROSS_DEVICE=1",
                                   "BRISQO_TEST_WRITE_FAULT=com.apple.dock.plist:kill",
                                   "BRISQO_TEST_LIST_FAULT=kill-before-lists"});
    ASSERT_EQ(removal.exitCode, 0) << removal.report;
    for (const auto& item : removal.items) EXPECT_EQ(item["result"], "removed") << item.dump();
    std::string inTrash;
    for (const auto& item : removal.items)
        if (item["path"] == "/Applications/Editor.app") inTrash = item["trashPath"].get<std::string>();
    struct stat moved {};
    ASSERT_EQ(::lstat((root + inTrash).c_str(), &moved), 0) << inTrash;
    EXPECT_EQ(moved.st_ino, original.st_ino);
    for (const auto& name : entriesOf(preferences)) EXPECT_NE(name.rfind(".com.apple.dock.plist.", 0), 0u) << name;
}

// A tool traced from its start (as by a debugger, or by another process of
// the user that attached first) never starts the privileged helper: no
// prompt, the locked file and the application stay, and it says why.
TEST_F(BrisqoRemoveToolTest, ATracedToolStartsNoHelperAndSaysWhy) {
    const std::string locked = lockEditorsFile();
    useTheTestVariant();
    const std::string launcher = standInLauncher();
    Run removal = runTraced({"Editor"}, {"BRISQO_PRIVILEGE_LAUNCHER=" + launcher});
    EXPECT_EQ(removal.exitCode, 1) << removal.report;
    EXPECT_EQ(promptCount(), 0u) << "the helper was started";
    EXPECT_NE(removal.errors.find("being traced"), std::string::npos) << removal.errors;
    // The locked file's own line says so too, with its first error beneath.
    bool lineSaysWhy = false;
    for (const auto& item : removal.items)
        if (item["path"] == locked) {
            EXPECT_EQ(item["result"], "failed") << item.dump();
            lineSaysWhy = item["error"]["message"].get<std::string>().find("being traced") != std::string::npos;
            EXPECT_TRUE(lineSaysWhy) << item.dump();
        }
    EXPECT_TRUE(lineSaysWhy) << removal.report;
    EXPECT_TRUE(exists(locked));
    EXPECT_TRUE(exists("/Applications/Editor.app"));
    // The summary's error says the application failed for that reason: it was not kept.
    const std::string said = removal.summary.value("error", nlohmann::json::object()).value("message", "");
    EXPECT_NE(said.find("“/Applications/Editor.app” failed: "), std::string::npos) << said;
    EXPECT_NE(said.find("being traced"), std::string::npos) << said;
    // Untraced, the same run starts the helper.
    Run untraced = run({"Editor"}, {"BRISQO_PRIVILEGE_LAUNCHER=" + launcher});
    EXPECT_EQ(untraced.exitCode, 0) << untraced.report;
    EXPECT_EQ(promptCount(), 1u);
    EXPECT_FALSE(exists(locked));
}

TEST_F(BrisqoRemoveToolTest, AnIdentifierThatIsAnotherApplicationsPrefixLeavesThatApplicationsFiles) {
    // An application whose identifier is the vendor prefix of the installed Sync.
    write("/Applications/CloudCo.app/Contents/Info.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
          "<key>CFBundleIdentifier</key><string>com.cloudco</string><key>CFBundleExecutable</key><string>CloudCo</string>"
          "<key>CFBundleName</key><string>CloudCo</string><key>CFBundlePackageType</key><string>APPL</string></dict></plist>\n");
    write("/Applications/CloudCo.app/Contents/MacOS/CloudCo", "#!/bin/sh\n");
    write(std::string(kHome) + "/Library/Preferences/com.cloudco.plist", "x");
    const std::string container = std::string(kHome) + "/Library/Group Containers/QW12ER34TY.com.cloudco";
    ASSERT_TRUE(exists(container));
    Run removal = run({"bi:com.cloudco"});
    std::set<std::string> removed;
    for (const auto& item : removal.items)
        if (item["result"] == "removed") removed.insert(item["path"].get<std::string>());
    EXPECT_TRUE(removed.count("/Applications/CloudCo.app")) << removal.summary.dump();
    EXPECT_TRUE(removed.count(std::string(kHome) + "/Library/Preferences/com.cloudco.plist"));
    // The vendor's group container Sync shares, and Sync's own files, stay.
    EXPECT_FALSE(removed.count(container));
    EXPECT_TRUE(exists(container));
    for (const char* path : {"/Library/Preferences/com.cloudco.Sync.plist", "/Library/Application Support/Sync",
                             "/Library/Caches/com.cloudco.Sync"})
        EXPECT_TRUE(exists(std::string(kHome) + path)) << path;
    EXPECT_TRUE(exists("/Applications/Sync.app"));
}

TEST_F(BrisqoRemoveToolTest, OfTwoCopiesAPathRemovesThatCopyAloneAndTheIdentifierEveryCopyWithTheirFiles) {
    // Three copies of one application: two side by side, one in ~/Applications.
    const std::string home = kHome;
    const std::vector<std::string> copies{"/Applications/Canvas.app", "/Applications/Canvas-beta.app",
                                          home + "/Applications/Canvas.app"};
    for (const auto& copy : copies) writeBundle(copy, "com.example.canvas", "Canvas");
    const std::set<std::string> files{home + "/Library/Preferences/com.example.canvas.plist",
                                      home + "/Library/Caches/com.example.canvas",
                                      home + "/Library/Application Support/Canvas"};
    write(home + "/Library/Preferences/com.example.canvas.plist", "x");
    write(home + "/Library/Caches/com.example.canvas/data", "x");
    write(home + "/Library/Application Support/Canvas/data", "x");

    // By path: that copy alone; the files the copies share stay, with the
    // place of a copy that stays as the reason.
    for (const auto& copy : {copies[1], copies[2]}) {
        SCOPED_TRACE(copy);
        Run removal = run({copy});
        ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
        EXPECT_EQ(withResult(removal, "removed"), std::set<std::string>{copy});
        EXPECT_EQ(withResult(removal, "kept"), files);
        for (const auto& item : removal.items)
            if (item["result"] == "kept") {
                EXPECT_NE(item["reason"].get<std::string>().find("/Canvas.app"), std::string::npos);
            }
        EXPECT_FALSE(exists(copy));
        for (const auto& file : files) EXPECT_TRUE(exists(file)) << file;
    }
    EXPECT_TRUE(exists(copies[0]));
    // By identifier: every copy left, and the files with the last one.
    writeBundle(copies[1], "com.example.canvas", "Canvas");
    Run removal = run({"bi:com.example.canvas"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    std::set<std::string> expected = files;
    expected.insert(copies[0]);
    expected.insert(copies[1]);
    EXPECT_EQ(withResult(removal, "removed"), expected);
    for (const auto& path : expected) EXPECT_FALSE(exists(path)) << path;
}

TEST_F(BrisqoRemoveToolTest, ACopyOnTheSkipListKeepsTheFilesItUses) {
    const std::string home = kHome;
    const std::string kept = "/Applications/Canvas.app", removed = "/Applications/Canvas-beta.app";
    for (const auto& copy : {kept, removed}) writeBundle(copy, "com.example.canvas", "Canvas");
    const std::set<std::string> files{home + "/Library/Preferences/com.example.canvas.plist",
                                      home + "/Library/Containers/com.example.canvas",
                                      home + "/Library/Caches/com.example.canvas"};
    for (const auto& file : files) write(file.ends_with(".plist") ? file : file + "/data", "x");
    write(home + "/Library/Preferences/com.quorvel.Brisqo-Pro.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
          "<key>KEY_skip_applications_JSON</key><string>[{\"path\":\"" + kept +
              "\",\"isDirectory\":false}]</string></dict></plist>\n");
    Run removal = run({removed});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    EXPECT_EQ(withResult(removal, "removed"), std::set<std::string>{removed});
    EXPECT_FALSE(exists(removed));
    EXPECT_TRUE(exists(kept));
    for (const auto& file : files) EXPECT_TRUE(exists(file)) << file;
}

TEST_F(BrisqoRemoveToolTest, WhatAnApplicationCarriesGoesWithItAndNeverAsRemains) {
    const std::string home = kHome;
    const std::string docker = "/Applications/Docker.app";
    writeBundle(docker, "com.docker.docker", "Docker");
    writeBundle(docker + "/Contents/MacOS/Docker Desktop.app", "com.electron.dockerdesktop", "Docker Desktop");
    writeBundle(docker + "/Contents/PlugIns/Share.appex", "io.sharekit.extension", "Share");
    writeBundle(docker + "/Contents/XPCServices/Agent.xpc", "org.agentkit.service", "Agent");
    writeBundle(docker + "/Contents/Library/LoginItems/Launcher.app", "net.launchkit.login", "Launcher");
    writeBundle(docker + "/Contents/Frameworks/Kit.framework/Versions/A/Helpers/Kit Helper.app", "org.cef.kithelper",
                "Kit Helper");
    const std::vector<std::string> carriedFiles{home + "/Library/Application Support/Docker Desktop",
                                                home + "/Library/Logs/Docker Desktop",
                                                home + "/Library/Preferences/com.electron.dockerdesktop.plist",
                                                home + "/Library/Containers/io.sharekit.extension",
                                                home + "/Library/Containers/org.agentkit.service",
                                                home + "/Library/Preferences/net.launchkit.login.plist",
                                                home + "/Library/Preferences/org.cef.kithelper.plist"};
    for (const auto& file : carriedFiles) write(file.ends_with(".plist") ? file : file + "/data", "x");

    // No remains entry holds them while Docker is installed.
    for (const char* name : {"bi:com.electron.dockerdesktop", "bi:io.sharekit.extension", "bi:org.agentkit.service",
                             "bi:net.launchkit.login", "bi:org.cef.kithelper"}) {
        Run removal = run({name});
        EXPECT_EQ(removal.exitCode, 2) << name << removal.report;
        EXPECT_TRUE(removal.items.empty()) << name;
    }
    for (const auto& file : carriedFiles) EXPECT_TRUE(exists(file)) << file;

    Run removal = run({docker});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    const auto removed = withResult(removal, "removed");
    EXPECT_TRUE(removed.count(docker));
    for (const auto& file : carriedFiles) {
        EXPECT_TRUE(removed.count(file)) << file << removal.summary.dump();
        EXPECT_FALSE(exists(file)) << file;
    }
}

TEST_F(BrisqoRemoveToolTest, ASuiteMemberIsRemovedWithItsOwnFilesAndTheSuitesSharedFilesStay) {
    // The member is in the list as ch:bi:...<<<g:..., its bundle as bi:...:
    // the run knows it by both.
    Run removal = run({"Studio Draw"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    EXPECT_FALSE(removal.summary.contains("error"));
    std::set<std::string> removed;
    for (const auto& item : removal.items)
        if (item["result"] == "removed") removed.insert(item["path"].get<std::string>());
    for (const std::string path : {std::string("/Applications/Studio Suite/Studio Draw.app"),
                                   std::string(kHome) + "/Library/Caches/com.studio.Draw",
                                   std::string(kHome) + "/Library/Saved Application State/com.studio.Draw.savedState"}) {
        EXPECT_TRUE(removed.count(path)) << path << removal.summary.dump();
        EXPECT_FALSE(exists(path)) << path;
    }
    EXPECT_TRUE(exists("/Applications/Studio Suite/Studio Paint.app"));
    EXPECT_TRUE(exists(std::string(kHome) + "/Library/Group Containers/K3Y9Q7W2ZP.com.studio"));
}

TEST_F(BrisqoRemoveToolTest, ASkipListedSiblingsDataStaysWithIt) {
    const std::string info = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>com.acme.labs.%s</string><key>CFBundleExecutable</key>"
                             "<string>%s</string><key>CFBundlePackageType</key><string>APPL</string></dict></plist>\n";
    for (const std::string name : {"Edit", "Mail"}) {
        std::string text = info;
        for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, name);
        write("/Applications/Acme Labs Suite/" + name + ".app/Contents/Info.plist", text);
        write("/Applications/Acme Labs Suite/" + name + ".app/Contents/MacOS/" + name, "#!/bin/sh\n");
    }
    const std::string support = std::string(kHome) + "/Library/Application Support/Acme Labs";
    write(support + "/Mail/state.plist", "x");
    write(support + "/shared.db", "x");
    write(std::string(kHome) + "/Library/Preferences/com.acme.labs.Mail.plist", "x");
    write(std::string(kHome) + "/Library/Preferences/com.acme.labs.Edit.plist", "x");
    write(std::string(kHome) + "/Library/Preferences/com.quorvel.Brisqo-Pro.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
          "<key>KEY_skip_applications_JSON</key><string>[{\"path\":\"/Applications/Acme Labs Suite/Mail.app\","
          "\"isDirectory\":false}]</string></dict></plist>\n");
    Run removal = run({"Edit"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    EXPECT_FALSE(exists("/Applications/Acme Labs Suite/Edit.app"));
    EXPECT_FALSE(exists(std::string(kHome) + "/Library/Preferences/com.acme.labs.Edit.plist"));
    EXPECT_TRUE(exists(support + "/Mail/state.plist"));
    EXPECT_TRUE(exists(std::string(kHome) + "/Library/Preferences/com.acme.labs.Mail.plist"));
    EXPECT_TRUE(exists("/Applications/Acme Labs Suite/Mail.app"));
}

TEST_F(BrisqoRemoveToolTest, TheVendorsFolderStaysBesideASkipListedSiblingAndAGoneProductsFilesGoWithTheApplication) {
    // A vendor the sample Mac has no application of.
    const std::string info = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                             "<key>CFBundleIdentifier</key><string>com.zorvex.%s</string><key>CFBundleExecutable</key>"
                             "<string>%s</string><key>CFBundlePackageType</key><string>APPL</string></dict></plist>\n";
    for (const std::string name : {"Go", "GoPlus"}) {
        std::string text = info;
        for (size_t at; (at = text.find("%s")) != std::string::npos;) text.replace(at, 2, name);
        const std::string bundle = name == "Go" ? "/Applications/Go.app" : "/Applications/Go Plus.app";
        write(bundle + "/Contents/Info.plist", text);
        write(bundle + "/Contents/MacOS/" + name, "#!/bin/sh\n");
    }
    const std::string license = "/Library/Application Support/Zorvex/license.dat";
    const std::string sibling = std::string(kHome) + "/Library/Preferences/com.zorvex.GoPlus.plist";
    const std::string own = std::string(kHome) + "/Library/Preferences/com.zorvex.Go.plist";
    const std::string gone = std::string(kHome) + "/Library/Preferences/com.zorvex.Old.plist";
    for (const std::string& path : {license, sibling, own, gone}) write(path, "x");
    write(std::string(kHome) + "/Library/Preferences/com.quorvel.Brisqo-Pro.plist",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
          "<key>KEY_skip_applications_JSON</key><string>[{\"path\":\"/Applications/Go Plus.app\","
          "\"isDirectory\":false}]</string></dict></plist>\n");
    Run removal = run({"bi:com.zorvex.go"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    std::set<std::string> listed;
    for (const auto& item : removal.items) listed.insert(item["path"].get<std::string>());
    for (const std::string& path : {std::string("/Applications/Go.app"), own, gone}) {
        EXPECT_TRUE(listed.count(path)) << path << removal.summary.dump();
        EXPECT_FALSE(exists(path)) << path;
    }
    for (const std::string& path :
         {std::string("/Applications/Go Plus.app"), sibling, license, std::string("/Library/Application Support/Zorvex")}) {
        EXPECT_FALSE(listed.count(path)) << path;
        EXPECT_TRUE(exists(path)) << path;
    }
}

TEST_F(BrisqoRemoveToolTest, ARunThatKeepsTheApplicationItselfEndsWithAnError) {
    // The bundle is named after another installed application's identifier:
    // the ownership check keeps it, though the application's own
    // preferences may go.
    auto writeApp = [&](const std::string& bundle, const std::string& identifier, const std::string& name) {
        write(bundle + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleIdentifier</key><string>" + identifier + "</string><key>CFBundleExecutable</key>"
              "<string>" + name + "</string><key>CFBundleName</key><string>" + name + "</string>"
              "<key>CFBundlePackageType</key><string>APPL</string></dict></plist>\n");
        write(bundle + "/Contents/MacOS/" + name, "#!/bin/sh\n");
    };
    writeApp("/Applications/Other.app", "com.example.other", "Other");
    writeApp("/Applications/com.example.other.app", "com.example.tricky", "Tricky");
    write(std::string(kHome) + "/Library/Preferences/com.example.tricky.plist", "x");
    Run removal = run({"bi:com.example.tricky"});
    EXPECT_EQ(removal.exitCode, 1) << removal.summary.dump() << removal.report;
    ASSERT_TRUE(removal.summary.contains("error")) << removal.summary.dump();
    const auto& error = removal.summary["error"];
    EXPECT_EQ(error["domain"], "BrisqoRemove");
    EXPECT_TRUE(exists("/Applications/com.example.other.app"));
    const nlohmann::json* kept = nullptr;
    for (const auto& item : removal.items)
        if (item["path"] == "/Applications/com.example.other.app" && item["result"] == "kept") kept = &item;
    ASSERT_NE(kept, nullptr) << removal.summary.dump();
    // The error names the bundle as kept, with the check's reason, and
    // nothing as failed.
    EXPECT_EQ(error.value("kept", nlohmann::json()), nlohmann::json::array({"/Applications/com.example.other.app"}))
        << error.dump();
    EXPECT_EQ(error.value("failed", nlohmann::json()), nlohmann::json::array()) << error.dump();
    const std::string said = error.value("message", "");
    EXPECT_NE(said.find("“/Applications/com.example.other.app” was kept: " + (*kept)["reason"].get<std::string>()),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("failed"), std::string::npos) << said;
}

// Two copies removed by identifier, the move of one failing: the other went,
// so the application was removed, though not whole. The run fails for the
// copy that stayed, and the summary and the error line say which copy went
// and which stayed, whichever of them fails.
TEST_F(BrisqoRemoveToolTest, OfTwoCopiesByIdentifierOneThatStaysIsSaidBesideTheOneThatWent) {
    const std::string inApplications = "/Applications/Canvas.app";
    const std::string inHome = std::string(kHome) + "/Applications/Canvas Beta.app";
    for (const auto& [failing, going] : {std::pair{inApplications, inHome}, std::pair{inHome, inApplications}}) {
        SCOPED_TRACE(failing);
        // Each case on a tree of its own.
        TearDown();
        SetUp();
        useTheTestVariant();
        for (const auto& copy : {inApplications, inHome}) writeBundle(copy, "com.example.canvas", "Canvas");
        Run removal = run({"bi:com.example.canvas"},
                          {"BRISQO_TEST_TRASH_FAULT=1:EIO@" + fs::path(failing).filename().string()});
        EXPECT_EQ(removal.exitCode, 1) << removal.report;
        EXPECT_EQ(withResult(removal, "removed"), std::set<std::string>{going}) << removal.report;
        EXPECT_EQ(withResult(removal, "failed"), std::set<std::string>{failing}) << removal.report;
        EXPECT_FALSE(exists(going));
        EXPECT_TRUE(exists(failing));
        std::string failure;
        for (const auto& item : removal.items)
            if (item["path"] == failing) failure = item["error"].value("message", "");
        ASSERT_FALSE(failure.empty()) << removal.report;

        EXPECT_FALSE(removal.summary.contains("error")) << removal.summary.dump();
        EXPECT_EQ(removal.summary["failed"], 1);
        EXPECT_EQ(removal.summary.value("copiesRemoved", nlohmann::json()), nlohmann::json::array({going}))
            << removal.summary.dump();
        EXPECT_EQ(removal.summary.value("copiesStayed", nlohmann::json()), nlohmann::json::array({failing}))
            << removal.summary.dump();
        EXPECT_EQ(removal.errors.find("not removed"), std::string::npos) << removal.errors;
        // The entry is named after one of the copies, "Canvas" or "Canvas Beta".
        const std::string said = ": “" + going + "” was removed; “" + failing + "” stayed: " + failure;
        bool found = false;
        std::istringstream lines(removal.errors);
        for (std::string line; std::getline(lines, line);)
            found = found || (line.rfind("brisqo-remove: Canvas", 0) == 0 && line.ends_with(said));
        EXPECT_TRUE(found) << removal.errors;
    }
}

// Two copies removed by identifier, the ownership check keeping one (it is
// named after another installed application's identifier): a kept item is no
// failure, so the run that removed the other copy succeeds, and the summary
// and the error line say which copy went and that the other was kept.
TEST_F(BrisqoRemoveToolTest, ACopyTheOwnershipCheckKeepsBesideOneThatWentIsNoFailure) {
    const std::string going = "/Applications/Tricky.app", kept = std::string(kHome) + "/Applications/com.example.other.app";
    writeBundle("/Applications/Other.app", "com.example.other", "Other");
    for (const auto& copy : {going, kept}) writeBundle(copy, "com.example.tricky", "Tricky");
    Run removal = run({"bi:com.example.tricky"});
    EXPECT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    EXPECT_EQ(withResult(removal, "kept"), std::set<std::string>{kept}) << removal.report;
    EXPECT_EQ(withResult(removal, "failed"), std::set<std::string>{}) << removal.report;
    EXPECT_FALSE(exists(going));
    EXPECT_TRUE(exists(kept));
    EXPECT_FALSE(removal.summary.contains("error")) << removal.summary.dump();
    EXPECT_EQ(removal.summary.value("copiesRemoved", nlohmann::json()), nlohmann::json::array({going}))
        << removal.summary.dump();
    EXPECT_EQ(removal.summary.value("copiesStayed", nlohmann::json()), nlohmann::json::array({kept}))
        << removal.summary.dump();
    EXPECT_NE(removal.errors.find(": “" + going + "” was removed; “" + kept + "” stayed, kept: "), std::string::npos)
        << removal.errors;
}

// A name is data on the terminal too: an application whose bundle name holds
// a clear-screen sequence, a bell, a newline and a byte that is not UTF-8 has
// its error lines show them escaped, each line whole, as it has a name the
// user typed; the byte as itself, so that no other name prints the same line.
// The JSON shows that byte as U+FFFD, as before.
TEST_F(BrisqoRemoveToolTest, ControlCharactersOfANameReachTheTerminalEscaped) {
    useTheTestVariant();
    const std::string name = "Odd\x1b[2J\a\nName\xff", escaped = "Odd\\x1b[2J\\x07\\nName\\xff",
                      shown = "Odd\x1b[2J\a\nName\xEF\xBF\xBD";
    const std::string bundle = "/Applications/" + name + ".app",
                      beta = std::string(kHome) + "/Applications/" + name + " Beta.app";
    // Named by its folder: no CFBundleName.
    auto writeOdd = [&](const std::string& copy) {
        write(copy + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
              "<string>com.example.odd</string><key>CFBundleExecutable</key><string>odd</string></dict></plist>\n");
        write(copy + "/Contents/MacOS/odd", "#!/bin/sh\n");
    };
    writeOdd(bundle);
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        std::string said;     // in a line of its standard error
        std::string message;  // the start of the summary's error message, when it has one
        bool secondCopy = false;
    };
    const std::vector<Case> cases = {
        // Its move fails: the summary's error line names it.
        {{"bi:com.example.odd"},
         {"BRISQO_TEST_TRASH_FAULT=1:EIO@" + name + ".app"},
         "brisqo-remove: " + escaped + " was not removed: “/Applications/" + escaped + ".app” failed: ",
         shown + " was not removed: “/Applications/" + shown + ".app” failed: "},
        {{"--" + name}, {}, "brisqo-remove: unknown option --" + escaped},
        {{name + " 2"}, {}, "brisqo-remove: no installed application is named " + escaped + " 2; nothing was removed"},
        // Of two copies, the other goes: the line saying which went and which
        // stayed names both.
        {{"bi:com.example.odd"},
         {"BRISQO_TEST_TRASH_FAULT=1:EIO@" + name + ".app"},
         ": “" + std::string(kHome) + "/Applications/" + escaped + " Beta.app” was removed; “/Applications/" + escaped +
             ".app” stayed: ",
         "",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        if (c.secondCopy) writeOdd(beta);
        Run removal = run(c.arguments, c.environment);
        EXPECT_NE(removal.exitCode, 0) << removal.report;
        for (const char byte : removal.errors) {
            const auto code = static_cast<unsigned char>(byte);
            EXPECT_FALSE((code < 0x20 && byte != '\n') || code == 0x7F) << "raw control " << int(code) << " in "
                                                                         << removal.errors;
        }
        bool found = false;
        std::istringstream lines(removal.errors);
        for (std::string line; std::getline(lines, line);)
            found = found || (line.rfind("brisqo-remove: ", 0) == 0 && line.find(c.said) != std::string::npos);
        EXPECT_TRUE(found) << removal.errors;
        if (!c.message.empty())
            EXPECT_EQ(removal.summary["error"].value("message", "").rfind(c.message, 0), 0u) << removal.summary.dump();
    }
    EXPECT_TRUE(exists(bundle));
    EXPECT_FALSE(exists(beta));
}

// Sync keeps a login-item helper inside its bundle that launchd has loaded:
// the job is one of Sync's items, and once the bundle is in the Trash the job
// is no longer loaded (the helper would otherwise run on from the Trash).
TEST_F(BrisqoRemoveToolTest, AnApplicationsOwnBackgroundJobIsListedWithItAndEndsWhenItGoes) {
    const std::string jobs = "/private/var/db/com.quorvel.brisqo.launchd/user.plist";
    auto loaded = [&] {
        std::ifstream in(root + jobs);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    ASSERT_NE(loaded().find("com.cloudco.SyncHelper"), std::string::npos) << "the sample has it loaded";
    Run removal = run({"Sync"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    const nlohmann::json* job = nullptr;
    for (const auto& item : removal.items)
        if (item["path"].get<std::string>().find("SyncHelper.app") != std::string::npos) job = &item;
    ASSERT_NE(job, nullptr) << "the helper's job is listed with Sync";
    EXPECT_EQ((*job)["kind"], "login-item") << job->dump();
    EXPECT_EQ((*job)["result"], "removed") << job->dump();
    EXPECT_FALSE(exists("/Applications/Sync.app"));
    EXPECT_EQ(loaded().find("com.cloudco.SyncHelper"), std::string::npos) << loaded();
    EXPECT_NE(loaded().find("net.sampleco.reminder"), std::string::npos) << "other jobs stay";
    EXPECT_NE(shimLog().find("com.cloudco.SyncHelper"), std::string::npos) << shimLog();
}

// A run stopped (Ctrl-Z) while it changes the Dock's list, the login items
// and launchd's jobs keeps their locks. Removals beside it wait for it only
// so long: they say who holds each list while they wait, then that list's
// items fail with the holder named (the Dock tile and login item of Editor,
// the loaded job of Sync's helper, changed through the launchctl command),
// the lists stay as they were, and every other item goes.
TEST_F(BrisqoRemoveToolTest, ListsHeldByAStoppedRunFailTheirItemsNamingItAndStayAsTheyWere) {
    useTheTestVariant();
    const std::string dock = std::string(kHome) + "/Library/Preferences/com.apple.dock.plist";
    const std::string logins = std::string(kHome) + "/Library/Preferences/com.apple.loginitems.plist";
    const std::string jobs = "/private/var/db/com.quorvel.brisqo.launchd/user.plist";
    std::map<std::string, std::string> before;
    std::map<std::string, std::unique_ptr<StoppedLockHolder>> holders;
    for (const auto& list : {dock, logins, jobs}) {
        before[list] = fileBytes(root + list);
        holders[list] = std::make_unique<StoppedLockHolder>(root + list);
        ASSERT_TRUE(holders[list]->holds()) << list;
    }
    auto holderOf = [&](const std::string& list) { return "(pid " + std::to_string(holders[list]->pid()) + ")"; };
    const std::vector<std::string> shortWait = {"BRISQO_TEST_LIST_LOCK_BOUND_MS=300"};
    struct Case {
        std::string application, kind, pathPart, list;
        bool waitsItself;  // the tool waits, not a command it runs
    };
    const Case cases[] = {
        {"Editor", "dock-icon", "Editor.app", dock, true},
        {"Editor", "login-item", "Editor.app", logins, true},
        {"Sync", "login-item", "SyncHelper.app", jobs, false},
    };
    std::map<std::string, Run> runs;
    for (const auto& application : {"Editor", "Sync"}) runs[application] = run({application}, shortWait);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.application + " " + c.kind + " " + c.list);
        const Run& removal = runs[c.application];
        EXPECT_EQ(removal.exitCode, 1) << removal.report;
        const nlohmann::json* line = nullptr;
        for (const auto& item : removal.items)
            if (item["kind"] == c.kind && item["path"].get<std::string>().find(c.pathPart) != std::string::npos) line = &item;
        ASSERT_NE(line, nullptr) << removal.report;
        EXPECT_EQ((*line)["result"], "failed") << line->dump();
        const std::string message = line->contains("error") ? (*line)["error"].value("message", std::string()) : "";
        EXPECT_NE(message.find(c.list), std::string::npos) << line->dump();
        EXPECT_NE(message.find(holderOf(c.list)), std::string::npos) << line->dump();
        if (c.waitsItself)
            EXPECT_NE(removal.errors.find("waiting for test_tools " + holderOf(c.list) + ", which is changing " + c.list),
                      std::string::npos)
                << removal.errors;
    }
    for (const auto& [application, removal] : runs) {
        for (const auto& item : removal.items)
            if (item["result"] != "failed") EXPECT_EQ(item["result"], "removed") << item.dump();
        EXPECT_EQ(removal.summary["failed"], application == std::string("Editor") ? 2 : 1) << removal.report;
    }
    for (const auto& list : {dock, logins, jobs}) EXPECT_EQ(fileBytes(root + list), before[list]) << list;
}

TEST_F(BrisqoRemoveToolTest, PermanentlyDeletesAndLeavesTheTrashAsItWas) {
    Run removal = run({"--permanently", "/Applications/Editor.app"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    for (const auto& item : removal.items) {
        EXPECT_EQ(item["result"], "removed") << item.dump();
        EXPECT_FALSE(item.contains("trashPath")) << item.dump();
        if (item["kind"] == "file") {
            EXPECT_FALSE(exists(item["path"].get<std::string>())) << item.dump();
        }
    }
    EXPECT_FALSE(exists("/Applications/Editor.app"));
    EXPECT_TRUE(entriesOf(std::string(kHome) + "/.Trash").empty());
}

TEST_F(BrisqoRemoveToolTest, BadInputIsRefusedWithStatusTwoAndChangesNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {"No Such Application"}, {"bi:com.example.nothing"}, {"/Applications/Nothing.app"},
        {"--force", "Editor"},   {},                         {"Editor", "Player"}};
    for (const auto& arguments : cases) {
        std::string shown;
        for (const auto& a : arguments) shown += a + " ";
        Run refused = run(arguments);
        EXPECT_EQ(refused.exitCode, 2) << shown << refused.report;
        EXPECT_TRUE(refused.items.empty()) << shown;
    }
    EXPECT_TRUE(exists("/Applications/Editor.app"));
    EXPECT_TRUE(exists(hostile));
    EXPECT_TRUE(entriesOf(std::string(kHome) + "/.Trash").empty());

    // Without a root the machine's own tree is never touched.
    ChildRun unrooted = runChildProgram(BRISQO_REMOVE_TOOL, {"Editor"}, {"BRISQO_ROOT=" + folder + "/missing"});
    EXPECT_TRUE(WIFEXITED(unrooted.status) && WEXITSTATUS(unrooted.status) == 2);
}

}  // namespace

namespace {

// Removals cut short: killed at a move to the Trash, or a move failing with a
// full or broken disk. Editor gets many preferences files of its own, each
// with bytes of its own, and the Trash already holds one of their names.
class InterruptedRemovalTest : public BrisqoRemoveToolTest {
protected:
    static constexpr int kParts = 120;

    void SetUp() override {
        BrisqoRemoveToolTest::SetUp();
        useTheTestVariant();
        for (int i = 0; i < kParts; ++i) write(part(i), "part " + std::to_string(i));
        write(std::string(kHome) + "/.Trash/" + fs::path(part(0)).filename().string(), "already in the Trash");
        for (const auto& app : sampleApplications())
            if (app.path == "/Applications/Editor.app") {
                editorItems = app.serviceFiles;
                editorItems.push_back(app.path);
            }
        for (int i = 0; i < kParts; ++i) editorItems.push_back(part(i));
        editorItems.push_back(hostile);
        before = filesBelow("");
    }

    static std::string part(int i) {
        char name[96];
        std::snprintf(name, sizeof name, "%s/Library/Preferences/com.example.Editor.part-%03d.plist", kHome, i);
        return name;
    }

    // Every regular file of the tree (logical path) with its bytes.
    std::map<std::string, std::string> filesBelow(const std::string& logical) const {
        std::map<std::string, std::string> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root + logical, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
            std::ifstream in(it->path(), std::ios::binary);
            files[it->path().string().substr(root.size())] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return files;
    }

    // Names the Trash gives an item called `name`: the name, or the stem, a
    // space, a number from 2 and the extension.
    static bool trashNameAllows(const std::string& name, const std::string& entry) {
        if (entry == name) return true;
        const fs::path p(name);
        const std::string stem = p.has_extension() ? p.stem().string() : name, ext = p.extension().string();
        if (entry.size() <= stem.size() + ext.size() + 1 || entry.rfind(stem + " ", 0) != 0) return false;
        if (entry.compare(entry.size() - ext.size(), ext.size(), ext) != 0) return false;
        const std::string number = entry.substr(stem.size() + 1, entry.size() - stem.size() - 1 - ext.size());
        return number.find_first_not_of("0123456789") == std::string::npos && number != "0" && number != "1" &&
               number.front() != '0';
    }

    // Every file is where it was with its bytes, or it belongs to one of
    // Editor's items and lies, with its bytes, in the Trash entry of that
    // item, under a name the Trash allows; the Trash lost nothing it had;
    // a log of removed files, when there is one, parses. Answers how many of
    // the files are in the Trash.
    size_t checkEveryFileIsInPlaceOrInTheTrash() const {
        const std::string trash = std::string(kHome) + "/.Trash";
        const auto now = filesBelow("");
        size_t trashed = 0;
        for (const auto& [path, bytes] : before) {
            if (path.rfind(trash + "/", 0) == 0) {
                EXPECT_EQ(now.count(path) ? now.at(path) : "<gone>", bytes) << "overwritten in the Trash: " << path;
                continue;
            }
            auto here = now.find(path);
            if (here != now.end()) {
                // The Dock's and the session's lists lose Editor's entries.
                const bool edited = path.ends_with("/Preferences/com.apple.dock.plist") ||
                                    path.ends_with("/Preferences/com.apple.loginitems.plist");
                if (!edited) EXPECT_EQ(here->second, bytes) << path;
                continue;
            }
            std::string item;
            for (const auto& candidate : editorItems)
                if (path == candidate || path.rfind(candidate + "/", 0) == 0) item = candidate;
            if (item.empty()) {
                ADD_FAILURE() << "moved, though no item of Editor: " << path;
                continue;
            }
            const std::string inside = path.substr(item.size());
            const std::string name = fs::path(item).filename().string();
            size_t copies = 0;
            for (const auto& entry : entriesOf(trash))
                if (trashNameAllows(name, entry)) {
                    auto there = now.find(trash + "/" + entry + inside);
                    copies += there != now.end() && there->second == bytes;
                }
            EXPECT_GE(copies, 1u) << "neither in place nor in the Trash: " << path;
            ++trashed;
        }
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root + kHome + "/Library/Application Support", ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().parent_path().filename() == "Removed" && it->path().extension() == ".json") {
                std::ifstream in(it->path());
                EXPECT_FALSE(nlohmann::json::parse(in, nullptr, false).is_discarded()) << it->path();
            }
        return trashed;
    }

    std::vector<std::string> editorItems;
    std::map<std::string, std::string> before;
};

TEST_F(InterruptedRemovalTest, KilledAtAnyMoveLosesNothingAndTheNextRunFinishesWithoutMovingTwice) {
    // Each run is killed at its own N-th move, on what the runs before left.
    size_t trashedBefore = 0;
    for (int at : {1, 2, 40, 90}) {
        // Named by identifier: once the bundle is in the Trash, what is left
        // is the remains entry of the same identifier.
        Run killed = run({"bi:com.example.editor"}, {"BRISQO_TEST_TRASH_FAULT=" + std::to_string(at) + ":kill"});
        EXPECT_EQ(killed.exitCode, -1) << "not killed at move " << at;
        const size_t trashed = checkEveryFileIsInPlaceOrInTheTrash();
        EXPECT_GE(trashed, trashedBefore) << at;
        trashedBefore = trashed;
        if (HasFailure()) return;
    }
    EXPECT_GT(trashedBefore, 0u);

    std::set<std::string> remaining;
    for (const auto& item : editorItems)
        if (exists(item)) remaining.insert(item);
    Run finishing = run({"bi:com.example.editor"});
    ASSERT_EQ(finishing.exitCode, 0) << finishing.summary.dump() << finishing.report;
    for (const auto& item : finishing.items) {
        EXPECT_EQ(item["result"], "removed") << item.dump();
        // What an earlier run moved is neither listed nor moved again.
        if (item["kind"] == "file") EXPECT_TRUE(remaining.count(item["path"].get<std::string>())) << item.dump();
    }
    checkEveryFileIsInPlaceOrInTheTrash();
    // With Editor's bundle gone, the preferences file named after the still
    // installed Player stays Player's: the remains run leaves it.
    EXPECT_TRUE(exists(shared));
    for (const auto& item : editorItems) EXPECT_FALSE(exists(item)) << item;
    // Each file once in the Trash: nothing was moved twice.
    size_t editorFiles = 0;
    for (const auto& [path, bytes] : before) {
        (void)bytes;
        for (const auto& item : editorItems)
            if (path == item || path.rfind(item + "/", 0) == 0) {
                ++editorFiles;
                break;
            }
    }
    size_t inTrash = filesBelow(std::string(kHome) + "/.Trash").size();
    EXPECT_EQ(inTrash, editorFiles + 1);  // and the one that was there
}

TEST_F(InterruptedRemovalTest, AMoveFailingOnAFullOrBrokenDiskFailsThatItemAlone) {
    for (const auto& [error, code] : {std::pair<std::string, int>{"ENOSPC", ENOSPC}, {"EIO", EIO}}) {
        Run failing = run({"Editor"}, {"BRISQO_TEST_TRASH_FAULT=3:" + error});
        EXPECT_EQ(failing.exitCode, 1) << error << failing.report;
        // Which item the third move takes depends on the order the removers
        // finish in. When it is the application's bundle, what only makes
        // sense for a removed application (its Dock tile, login item, launch
        // jobs) is kept too, each saying why: those are not failed moves.
        std::vector<nlohmann::json> failed;
        size_t kept = 0, moved = 0;
        for (const auto& item : failing.items) {
            if (item["result"] != "failed") moved += item["kind"] == "file";
            else if (item["error"]["domain"] == "BrisqoRemovalKept") ++kept;
            else failed.push_back(item);
        }
        ASSERT_EQ(failed.size(), 1u) << error << failing.report;
        EXPECT_EQ(failed[0]["error"]["code"], code) << failed[0].dump();
        EXPECT_TRUE(exists(failed[0]["path"].get<std::string>())) << failed[0].dump();
        if (kept > 0) EXPECT_EQ(failed[0]["path"], "/Applications/Editor.app") << failing.report;
        EXPECT_EQ(failing.summary["failed"], 1 + kept);
        EXPECT_EQ(failing.summary["removed"], failing.items.size() - 1 - kept);
        EXPECT_GT(moved, 0u);
        // The totals count only what moved: the Trash holds exactly that.
        checkEveryFileIsInPlaceOrInTheTrash();
        if (HasFailure()) return;
        // Put the tree back for the next error.
        TearDown();
        SetUp();
    }
}

}  // namespace

namespace {

const std::string kTrash = std::string(kHome) + "/.Trash";
const std::string kDataFolder = std::string(kHome) + "/Library/Application Support/com.quorvel.Brisqo-Pro";

std::string fileBytes(const std::string& physical) {
    std::ifstream in(physical, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whatever stands where the Trash should be and is not the user's own folder
// takes nothing: every file stays and says which Trash refused it, and the
// application, which stays installed, keeps its Dock tile, login item and
// launch jobs, each saying why.
TEST_F(BrisqoRemoveToolTest, ATrashThatIsNotAFolderOfTheUsersTakesNothingAndTheApplicationKeepsWhatFollowsIt) {
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"a link to the top of the Mac", [&] { fs::create_symlink("/", root + kTrash); }},
        {"a file", [&] { write(kTrash, "not a folder"); }},
        {"a dangling link", [&] { fs::create_symlink("/Nowhere", root + kTrash); }},
    };
    for (const auto& [what, make] : cases) {
        std::error_code ec;
        fs::remove_all(root + kTrash, ec);
        make();
        const auto top = entriesOf("/");
        const std::string dock = fileBytes(root + kHome + "/Library/Preferences/com.apple.dock.plist");
        const std::string logins = fileBytes(root + kHome + "/Library/Preferences/com.apple.loginitems.plist");
        Run removal = run({"Editor"});
        EXPECT_EQ(removal.exitCode, 1) << what;
        ASSERT_FALSE(removal.items.empty()) << what;
        std::set<std::string> kinds;
        for (const auto& item : removal.items) {
            EXPECT_EQ(item["result"], "failed") << what << ": " << item.dump();
            const std::string path = item["path"], message = item["error"]["message"];
            const bool follows = item["kind"] != "file" || path.find("/LaunchAgents/") != std::string::npos ||
                                 path.find("/LaunchDaemons/") != std::string::npos;
            if (follows) {
                EXPECT_NE(message.find("/Applications/Editor.app stays installed"), std::string::npos) << what << ": " << item.dump();
                kinds.insert(item["kind"]);
            } else {
                EXPECT_NE(message.find(kTrash), std::string::npos) << what << ": " << item.dump();
            }
            if (item["kind"] == "file") EXPECT_TRUE(exists(path)) << what << ": " << path;
        }
        EXPECT_EQ(kinds, (std::set<std::string>{"dock-icon", "file", "login-item"})) << what;
        EXPECT_EQ(entriesOf("/"), top) << what << ": something landed at the top of the Mac";
        EXPECT_EQ(fileBytes(root + kHome + "/Library/Preferences/com.apple.dock.plist"), dock) << what;
        EXPECT_EQ(fileBytes(root + kHome + "/Library/Preferences/com.apple.loginitems.plist"), logins) << what;
        if (HasFailure()) return;
    }
}

// The tools end with their work done: the log of removed files written, the
// private temporary folder gone.
TEST_F(BrisqoRemoveToolTest, TheLogIsWrittenAndTheTemporaryFolderRemovedBeforeTheToolEnds) {
    const std::string tmp = folder + "/tmp";
    fs::create_directories(tmp);
    Run removal = run({"Editor"}, {"TMPDIR=" + tmp});
    ASSERT_EQ(removal.exitCode, 0) << removal.errors;
    const auto logs = entriesOf(kDataFolder + "/Removed");
    ASSERT_EQ(logs.size(), 1u) << "only the log, no temporary of it";
    EXPECT_TRUE(logs[0].ends_with(".log") && logs[0][0] != '.') << logs[0];
    auto log = nlohmann::json::parse(fileBytes(root + kDataFolder + "/Removed/" + logs[0]), nullptr, false);
    ASSERT_FALSE(log.is_discarded());
    EXPECT_NE(log.dump().find("Editor.app"), std::string::npos);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(tmp)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "the private temporary folder stayed";
}

// Another copy of the program's bundle whose embedded knowledge base is cut
// short: the tools say so, end with a failure and remove nothing.
TEST_F(BrisqoRemoveToolTest, ABrokenEmbeddedKnowledgeBaseIsSaidAndNothingIsRemoved) {
    const fs::path original = fs::path(BRISQO_REMOVE_TOOL).parent_path().parent_path();  // .../Contents
    const fs::path copy = fs::path(folder) / "Copy.app" / "Contents";
    fs::create_directories(copy / "MacOS");
    fs::create_directories(copy / "Resources");
    fs::copy_file(original / "Info.plist", copy / "Info.plist");
    for (const char* tool : {"brisqo-remove", "brisqo-scan"}) {
        std::error_code ec;
        fs::create_hard_link(original / "MacOS" / tool, copy / "MacOS" / tool, ec);
        if (ec) fs::copy_file(original / "MacOS" / tool, copy / "MacOS" / tool);
    }
    std::ofstream(copy / "Resources" / "auth.cer", std::ios::binary)
        << fileBytes((original / "Resources" / "auth.cer").string()).substr(0, 100);

    program = (copy / "MacOS" / "brisqo-remove").string();
    Run removal = run({"Editor"});
    EXPECT_NE(removal.exitCode, 0);
    EXPECT_NE(removal.errors.find("knowledge base"), std::string::npos) << removal.errors;
    EXPECT_TRUE(removal.items.empty());
    EXPECT_TRUE(exists("/Applications/Editor.app"));
    EXPECT_EQ(entriesOf(kTrash), std::vector<std::string>{});

    ChildRun scan = runChildProgram((copy / "MacOS" / "brisqo-scan").string(), {"--no-sizes"}, {"BRISQO_ROOT=" + root});
    ASSERT_TRUE(WIFEXITED(scan.status));
    EXPECT_NE(WEXITSTATUS(scan.status), 0);
    EXPECT_NE(scan.errors.find("knowledge base"), std::string::npos) << scan.errors;
}

// The knowledge base names scripts for Acme Notes, one before and one after
// its removal, each writing into the tree and then outside it. An ordinary
// user removes the application from his own tree: the scripts run confined
// (under a user namespace of their own), as him, and the removal succeeds.
TEST_F(BrisqoRemoveToolTest, AnOrdinaryUserRemovesAnApplicationWithKnowledgeBaseScriptsThatStayInTheTree) {
    const bool runByRoot = ::geteuid() == 0;
    const uid_t user = runByRoot ? 1000 : ::geteuid();
    const gid_t group = runByRoot ? 1000 : ::getegid();
    if (runByRoot)
        launcher = {"/usr/bin/setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(group),
                    "--clear-groups", "--"};
    {
        std::vector<std::string> probe = launcher;
        for (const char* a : {"/usr/bin/unshare", "--user", "--map-root-user", "--mount", "--pid", "--fork",
                              "--mount-proc", "/bin/true"})
            probe.push_back(a);
        ChildRun refused = runChildProgram(probe.front(), {probe.begin() + 1, probe.end()}, {});
        if (!WIFEXITED(refused.status) || WEXITSTATUS(refused.status) != 0)
            GTEST_SKIP() << "this machine refuses user namespaces to an ordinary user: " << describe(refused);
    }
    fs::permissions(folder, fs::perms(0755));
    const std::string outside = folder + "/outside";
    fs::create_directory(outside);
    fs::permissions(outside, fs::perms(0777));

    // A copy of the program's bundle whose embedded knowledge base has the
    // scripts; everything else is the program's own.
    const fs::path original = fs::path(BRISQO_REMOVE_TOOL).parent_path().parent_path();  // .../Contents
    const fs::path copy = fs::path(folder) / "Copy.app" / "Contents";
    fs::create_directories(copy / "MacOS");
    for (const auto& entry : fs::directory_iterator(original)) {
        if (entry.path().filename() == "MacOS") continue;
        fs::copy(entry.path(), copy / entry.path().filename(),
                 fs::copy_options::recursive | fs::copy_options::create_hard_links | fs::copy_options::copy_symlinks);
    }
    fs::create_hard_link(original / "MacOS" / "brisqo-remove", copy / "MacOS" / "brisqo-remove");
    std::string base = fileBytes(BRISQO_KB_SOURCE);
    const size_t end = base.rfind("</base>");
    ASSERT_NE(end, std::string::npos);
    base.insert(end, "<customScripts><scripts vId=\"bi:net.acme.Notes\">"
                     "<preremoval><script>id -u > \"$BRISQO_ROOT/acme-before\"; printf x > '" + outside +
                     "/before'</script></preremoval>"
                     "<postremoval><script>id -u > \"$BRISQO_ROOT/acme-after\"; printf x > '" + outside +
                     "/after'</script></postremoval></scripts></customScripts>\n");
    std::ofstream(folder + "/knowledge.xml") << base;
    fs::remove(copy / "Resources" / "auth.cer");
    ChildRun packed = runChildProgram(BRISQO_KB_PACKER,
                                      {"--in", folder + "/knowledge.xml", "--out", (copy / "Resources/auth.cer").string()}, {});
    ASSERT_TRUE(WIFEXITED(packed.status) && WEXITSTATUS(packed.status) == 0) << describe(packed);
    program = (copy / "MacOS" / "brisqo-remove").string();

    // The tree is the user's.
    write("/etc/passwd", "appleseed:*:" + std::to_string(user) + ":" + std::to_string(group) +
                             ":Johnny Appleseed:/Users/appleseed:/bin/zsh\n");
    for (const auto& entry : fs::recursive_directory_iterator(root))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, group), 0) << entry.path();
    ASSERT_EQ(::lchown(root.c_str(), user, group), 0);

    Run removal = run({"Acme Notes"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump() << removal.report;
    EXPECT_EQ(removal.summary["failed"], 0);
    EXPECT_EQ(removal.summary["removed"], removal.items.size());
    EXPECT_FALSE(exists("/Applications/Acme Notes.app"));
    for (const char* mark : {"/acme-before", "/acme-after"}) {
        std::ifstream in(root + mark);
        std::string uid;
        EXPECT_TRUE(std::getline(in, uid)) << mark << " is missing: the script did not run";
        EXPECT_EQ(uid, std::to_string(user)) << mark;
    }
    EXPECT_EQ(entriesOf("/../outside"), std::vector<std::string>{}) << "a script wrote outside the tree";
}

// Across devices a move copies under a hidden name and places the copy only
// once it is whole: runs killed while copying leave no partial item under a
// real name, the next run removes their copies and finishes, and what went
// kept its dates and attributes and says where it is.
TEST_F(InterruptedRemovalTest, MovesAcrossDevicesKilledWhileCopyingLeaveNoPartialItemAndTheNextRunFinishes) {
    const std::string cache = std::string(kHome) + "/Library/Caches/com.example.Editor/big-cache.bin";
    std::string big(6 << 20, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = char('a' + (i * 7919) % 26);
    write(cache, big);
    const std::string plist = root + "/Applications/Editor.app/Contents/Info.plist";
    ASSERT_EQ(::setxattr(plist.c_str(), "user.com.example.tag", "blue", 4, 0), 0);
    const timespec may2023[2] = {{0, UTIME_OMIT}, {1684000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, plist.c_str(), may2023, 0), 0);
    before = filesBelow("");
    const std::vector<std::string> crossDevice = {"BRISQO_TEST_TRASH_CROSS_DEVICE=1"};

    for (int at : {1, 2, 5}) {
        auto environment = crossDevice;
        environment.push_back("BRISQO_TEST_TRASH_FAULT=" + std::to_string(at) + ":kill-copying");
        Run killed = run({"bi:com.example.editor"}, environment);
        EXPECT_EQ(killed.exitCode, -1) << "not killed at move " << at;
        checkEveryFileIsInPlaceOrInTheTrash();
        // Under a real name only what is whole and gone from its place.
        for (const auto& entry : entriesOf(kTrash)) {
            if (entry.rfind(".brisqo-moving-", 0) == 0) continue;
            bool placed = fs::path(part(0)).filename() == entry;
            for (const auto& item : editorItems)
                if (trashNameAllows(fs::path(item).filename().string(), entry) && !exists(item)) placed = true;
            EXPECT_TRUE(placed) << "a copy under a real name while its original stays: " << entry;
        }
        if (HasFailure()) return;
    }

    Run finishing = run({"bi:com.example.editor"}, crossDevice);
    ASSERT_EQ(finishing.exitCode, 0) << finishing.errors;
    for (const auto& item : finishing.items) {
        EXPECT_EQ(item["result"], "removed") << item.dump();
        if (item["kind"] == "file") EXPECT_TRUE(item.contains("trashPath")) << item.dump();
    }
    for (const auto& entry : entriesOf(kTrash)) EXPECT_NE(entry.rfind(".brisqo-moving-", 0), 0u) << entry;
    checkEveryFileIsInPlaceOrInTheTrash();
    for (const auto& item : editorItems) EXPECT_FALSE(exists(item)) << item;
    // Each file once in the Trash: no copy of an interrupted move stayed.
    size_t editorFiles = 0;
    for (const auto& [path, bytes] : before) {
        (void)bytes;
        for (const auto& item : editorItems)
            if (path == item || path.rfind(item + "/", 0) == 0) {
                ++editorFiles;
                break;
            }
    }
    EXPECT_EQ(filesBelow(kTrash).size(), editorFiles + 1);
    std::string trashedPlist;
    for (const auto& entry : entriesOf(kTrash))
        if (trashNameAllows("Editor.app", entry)) trashedPlist = root + kTrash + "/" + entry + "/Contents/Info.plist";
    ASSERT_FALSE(trashedPlist.empty());
    struct stat st {};
    ASSERT_EQ(::stat(trashedPlist.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1684000000);
    char tag[16] = {};
    EXPECT_EQ(::getxattr(trashedPlist.c_str(), "user.com.example.tag", tag, sizeof tag), 4);
    EXPECT_STREQ(tag, "blue");
}

// How many log lines name each path in the Trash, over every log of removed
// files.
std::map<std::string, int> trashPathsNamedByLogs(const std::string& root) {
    std::map<std::string, int> named;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root + kDataFolder + "/Removed", ec)) {
        auto log = nlohmann::json::parse(fileBytes(entry.path().string()), nullptr, false);
        EXPECT_FALSE(log.is_discarded()) << entry.path();
        if (log.is_discarded()) continue;
        for (const auto& [group, changes] : log["changes"].items())
            for (const auto& moved : changes.value("moved to trash", nlohmann::json::array()))
                ++named[moved["path in trash"].get<std::string>()];
    }
    return named;
}

// A kill inside a batch of moves, before the log file is written again, and
// again in the next run: once a run has finished, every item in the Trash is
// named by exactly one log line, the killed passes' logs finished from their
// journals (each into its own file), and no journal stays.
TEST_F(InterruptedRemovalTest, EveryMovedItemIsInALogWhateverMoveAKillCameBefore) {
    for (int at : {4, 7}) {
        Run killed = run({"bi:com.example.editor"}, {"BRISQO_TEST_TRASH_FAULT=" + std::to_string(at) + ":kill"});
        ASSERT_EQ(killed.exitCode, -1) << "not killed at move " << at;
    }
    Run finishing = run({"bi:com.example.editor"});
    ASSERT_EQ(finishing.exitCode, 0) << finishing.report;
    for (const auto& name : entriesOf(kDataFolder))
        EXPECT_EQ(name.rfind(".pass-", 0), std::string::npos) << "a journal left behind: " << name;
    auto named = trashPathsNamedByLogs(root);
    const std::string there = fs::path(part(0)).filename().string();  // in the Trash before
    size_t trashed = 0;
    for (const auto& entry : entriesOf(kTrash)) {
        if (entry == there) continue;
        ++trashed;
        EXPECT_EQ(named[kTrash + "/" + entry], 1) << "log lines naming " << entry;
    }
    EXPECT_GT(trashed, 6u);
}

// Across devices, a run killed after a copy took its real name in the Trash
// and before its original was removed: the next run finishes that move
// (the original goes, the copy stays once), logs the item once, where its
// copy is, and leaves no hidden folder, journal or second copy.
TEST_F(InterruptedRemovalTest, AMoveAcrossDevicesKilledBetweenPlacingTheCopyAndRemovingTheOriginalIsLoggedOnce) {
    const std::vector<std::string> crossDevice = {"BRISQO_TEST_TRASH_CROSS_DEVICE=1"};
    for (int at : {1, 3}) {
        auto environment = crossDevice;
        environment.push_back("BRISQO_TEST_TRASH_FAULT=" + std::to_string(at) + ":kill-placed");
        Run killed = run({"bi:com.example.editor"}, environment);
        ASSERT_EQ(killed.exitCode, -1) << "not killed at move " << at << killed.report;
        checkEveryFileIsInPlaceOrInTheTrash();
        if (HasFailure()) return;
    }
    Run finishing = run({"bi:com.example.editor"}, crossDevice);
    ASSERT_EQ(finishing.exitCode, 0) << finishing.report;
    checkEveryFileIsInPlaceOrInTheTrash();
    for (const auto& item : editorItems) EXPECT_FALSE(exists(item)) << item;
    for (const auto& name : entriesOf(kDataFolder))
        EXPECT_EQ(name.rfind(".pass-", 0), std::string::npos) << "a journal left behind: " << name;
    auto named = trashPathsNamedByLogs(root);
    const std::string there = fs::path(part(0)).filename().string();
    for (const auto& entry : entriesOf(kTrash)) {
        EXPECT_NE(entry.rfind(".brisqo-moving-", 0), 0u) << entry;
        if (entry != there) EXPECT_EQ(named[kTrash + "/" + entry], 1) << "log lines naming " << entry;
    }
    // Each file once in the Trash.
    size_t editorFiles = 0;
    for (const auto& [path, bytes] : before) {
        (void)bytes;
        for (const auto& item : editorItems)
            if (path == item || path.rfind(item + "/", 0) == 0) {
                ++editorFiles;
                break;
            }
    }
    EXPECT_EQ(filesBelow(kTrash).size(), editorFiles + 1);
}

// The lists a removal changes only once an application's bundle is gone:
// Editor's Dock tile and session login item, and the job of Sync's login-item
// helper, which launchd has loaded.
class ListChangesAfterAKillTest : public InterruptedRemovalTest {
protected:
    struct Entry {
        std::string file, text;  // a list (logical) and what names the entry in it
    };
    struct Application {
        std::string name, bundle;
        std::vector<Entry> entries;
    };
    static std::vector<Application> applications() {
        const std::string prefs = std::string(kHome) + "/Library/Preferences/";
        return {{"bi:com.example.editor", "/Applications/Editor.app",
                 {{prefs + "com.apple.dock.plist", "Editor.app"}, {prefs + "com.apple.loginitems.plist", "Editor.app"}}},
                {"bi:com.cloudco.sync", "/Applications/Sync.app",
                 {{"/private/var/db/com.quorvel.brisqo.launchd/user.plist", "com.cloudco.SyncHelper"}}}};
    }
    bool listed(const Entry& entry) const { return fileBytes(root + entry.file).find(entry.text) != std::string::npos; }
    std::vector<std::string> lists(const Application& app) const {
        std::vector<std::string> bytes;
        for (const auto& entry : app.entries) bytes.push_back(fileBytes(root + entry.file));
        return bytes;
    }
    void expectNoJournalOfListChanges() const {
        for (const auto& name : entriesOf(kDataFolder))
            EXPECT_NE(name.rfind(".lists-", 0), 0u) << "a journal of list changes left behind: " << name;
    }
};

// Killed once the bundle is in the Trash and before any list changed (the
// order forced), or at a move of its own: the next run leaves no list entry
// of the removed application, and the other applications keep theirs.
// BRISQO_TEST_RANDOM_KILLS=N adds N kills at random moves of Editor's
// removal (the seed is printed), for a long run outside the suite.
TEST_F(ListChangesAfterAKillTest, AfterAKillTheNextRunLeavesNoListEntryOfTheRemovedApplication) {
    struct Kill {
        size_t application;
        std::string fault;
    };
    std::vector<Kill> kills = {{0, "BRISQO_TEST_LIST_FAULT=kill-before-lists"},
                               {1, "BRISQO_TEST_LIST_FAULT=kill-before-lists"},
                               {0, "BRISQO_TEST_TRASH_FAULT=2:kill"},
                               {0, "BRISQO_TEST_TRASH_FAULT=60:kill"}};
    if (const char* count = std::getenv("BRISQO_TEST_RANDOM_KILLS")) {
        const unsigned seed = static_cast<unsigned>(::time(nullptr));
        std::printf("random kills with seed %u\n", seed);
        std::srand(seed);
        for (int i = 0; i < std::atoi(count); ++i)
            kills.push_back({0, "BRISQO_TEST_TRASH_FAULT=" + std::to_string(1 + std::rand() % kParts) + ":kill"});
    }
    const std::string dock = std::string(kHome) + "/Library/Preferences/com.apple.dock.plist";
    const std::string jobs = "/private/var/db/com.quorvel.brisqo.launchd/user.plist";
    for (const auto& kill : kills) {
        const Application app = applications()[kill.application];
        Run killed = run({app.name}, {kill.fault});
        ASSERT_EQ(killed.exitCode, -1) << kill.fault << " did not kill the run: " << killed.report;
        if (kill.fault.ends_with("kill-before-lists")) {
            // The bundle went, and nothing of the lists yet.
            EXPECT_FALSE(exists(app.bundle)) << kill.fault;
            for (const auto& entry : app.entries) EXPECT_TRUE(listed(entry)) << kill.fault << ": " << entry.file;
        }
        Run next = run({app.name});
        EXPECT_GE(next.exitCode, 0) << next.report;
        EXPECT_FALSE(exists(app.bundle)) << kill.fault;
        for (const auto& entry : app.entries)
            EXPECT_FALSE(listed(entry)) << kill.fault << ": " << entry.text << " stays in " << entry.file;
        EXPECT_NE(fileBytes(root + dock).find("Safari.app"), std::string::npos) << kill.fault;
        EXPECT_NE(fileBytes(root + jobs).find("net.sampleco.reminder"), std::string::npos) << kill.fault;
        expectNoJournalOfListChanges();
        if (kill.application == 0) checkEveryFileIsInPlaceOrInTheTrash();
        if (HasFailure()) return;
        TearDown();
        SetUp();
    }
}

// Killed before its bundle moved: the next start (here the scan tool's)
// changes none of the lists, and drops the run's journal.
TEST_F(ListChangesAfterAKillTest, ARunKilledBeforeItsBundleMovedLeavesTheListsAsTheyWere) {
    for (const auto& app : applications()) {
        const auto before = lists(app);
        Run killed = run({app.name}, {"BRISQO_TEST_TRASH_FAULT=1:kill"});
        ASSERT_EQ(killed.exitCode, -1) << killed.report;
        ASSERT_TRUE(exists(app.bundle));
        const std::string tool = program;
        program = BRISQO_SCAN_TOOL;
        Run next = run({});
        program = tool;
        EXPECT_EQ(next.exitCode, 0) << next.report;
        EXPECT_EQ(lists(app), before) << app.name;
        expectNoJournalOfListChanges();
    }
}

// A kill while a file the removal writes atomically has its temporary
// beside it (the session's login items, the task starter, the Dock's list
// in the defaults command, the loaded jobs in the launchctl command): the
// next run of either tool removes that temporary, and the file it was to
// replace is still whole.
struct AtomicWriteCase {
    std::string application, folder, file;
};

void PrintTo(const AtomicWriteCase& c, std::ostream* out) { *out << c.application << " writing " << c.file; }

class AtomicWriteKilledTest : public BrisqoRemoveToolTest, public ::testing::WithParamInterface<AtomicWriteCase> {};

TEST_P(AtomicWriteKilledTest, TheTemporaryThatAKillLeftIsRemovedByTheNextRun) {
    const auto& c = GetParam();
    auto temporaries = [&] {
        std::vector<std::string> found;
        const std::string prefix = "." + c.file + ".";
        for (const auto& name : entriesOf(c.folder))
            if (name.size() == prefix.size() + 10 && name.rfind(prefix, 0) == 0) found.push_back(name);
        return found;
    };
    useTheTestVariant();
    Run killed = run({c.application}, {"BRISQO_TEST_WRITE_FAULT=" + c.file + ":kill"});
    ASSERT_FALSE(temporaries().empty()) << "no temporary was left: " << killed.report;
    program = BRISQO_SCAN_TOOL;
    Run next = run({});
    EXPECT_EQ(next.exitCode, 0) << next.report;
    EXPECT_EQ(temporaries(), std::vector<std::string>{}) << next.report;
    if (c.file.ends_with(".plist"))
        EXPECT_NE(fileBytes(root + c.folder + "/" + c.file).find("</plist>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    EveryFileARemovalWrites, AtomicWriteKilledTest,
    ::testing::Values(
        AtomicWriteCase{"bi:com.example.editor", std::string(kHome) + "/Library/Preferences", "com.apple.loginitems.plist"},
        AtomicWriteCase{"bi:com.example.editor",
                        std::string(kHome) + "/Library/Application Scripts/com.quorvel.Brisqo-Pro",
                        "startSeparateTask3.scpt"},
        AtomicWriteCase{"bi:com.example.editor", std::string(kHome) + "/Library/Preferences", "com.apple.dock.plist"},
        AtomicWriteCase{"Sync", "/private/var/db/com.quorvel.brisqo.launchd", "user.plist"}),
    [](const ::testing::TestParamInfo<AtomicWriteCase>& info) {
        std::string name;
        for (char ch : info.param.file)
            if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
        return name;
    });

// A killed run still leaves its log of removed files, whole up to its last
// move; the next run removes the temporaries an interrupted run left (and
// only those) and writes its own log beside it.
TEST_F(InterruptedRemovalTest, AKilledRunLeavesItsLogAndTheNextRunRemovesWhatItLeft) {
    Run killed = run({"bi:com.example.editor"}, {"BRISQO_TEST_TRASH_FAULT=40:kill"});
    ASSERT_EQ(killed.exitCode, -1);
    const std::string removed = kDataFolder + "/Removed";
    auto logs = entriesOf(removed);
    ASSERT_EQ(logs.size(), 1u);
    auto log = nlohmann::json::parse(fileBytes(root + removed + "/" + logs[0]), nullptr, false);
    ASSERT_FALSE(log.is_discarded()) << logs[0];
    size_t listed = 0;
    for (const auto& [group, changes] : log["changes"].items())
        for (const auto& entry : changes.value("moved to trash", nlohmann::json::array())) {
            ++listed;
            EXPECT_TRUE(exists(entry["path in trash"].get<std::string>())) << entry.dump();
            EXPECT_FALSE(exists(entry["original path"].get<std::string>())) << entry.dump();
        }
    // The moves before the killed one are in it (39 of Editor's items, all
    // of them files that the log follows).
    EXPECT_GE(listed, 30u);

    // What a kill at another moment leaves.
    const std::string prefs = std::string(kHome) + "/Library/Preferences";
    const std::string starter =
        std::string(kHome) + "/Library/Application Scripts/com.quorvel.Brisqo-Pro/startSeparateTask3.scpt";
    write(removed + "/.2026-12-13 10.00.00 UTC.log.Ab12Cd34Ef", "{\"partial");
    write(prefs + "/.com.quorvel.Brisqo-Pro.plist.Zy98Xw76Vu", "<plist");
    write(kTrash + "/.brisqo-moving-Qw12Er34Ty/part", "partial");
    write(starter, "stale");
    const std::vector<std::string> others = {removed + "/.keep", prefs + "/.com.other.App.plist.Ab12Cd34Ef",
                                             kTrash + "/.brisqo-moving-", kTrash + "/.DS_Store"};
    for (const auto& other : others) write(other, "not ours");

    Run finishing = run({"bi:com.example.editor"});
    ASSERT_EQ(finishing.exitCode, 0) << finishing.errors;
    for (const auto& gone : {removed + "/.2026-12-13 10.00.00 UTC.log.Ab12Cd34Ef",
                             prefs + "/.com.quorvel.Brisqo-Pro.plist.Zy98Xw76Vu", kTrash + "/.brisqo-moving-Qw12Er34Ty",
                             starter})
        EXPECT_FALSE(exists(gone)) << gone;
    for (const auto& other : others) EXPECT_TRUE(exists(other)) << other;
    size_t logFiles = 0;
    for (const auto& name : entriesOf(removed)) logFiles += name.ends_with(".log") && name[0] != '.';
    EXPECT_EQ(logFiles, 2u);
}

// A run stopped (Ctrl-Z) holds the Dock's list, the login items and
// launchd's jobs: the removals of Editor and Sync beside it give up their
// list changes after the (short) bound, and the changes for the applications
// that are gone stay due. A start while the lists are still held leaves them
// due without waiting out the bound (an hour here: waiting it out would hang
// the test); the first start once the holder is gone, the scan tool's, makes
// them.
TEST_F(BrisqoRemoveToolTest, ListChangesGivenUpWhileAStoppedRunHeldTheListsAreMadeByALaterStart) {
    useTheTestVariant();
    const std::string dock = std::string(kHome) + "/Library/Preferences/com.apple.dock.plist";
    const std::string logins = std::string(kHome) + "/Library/Preferences/com.apple.loginitems.plist";
    const std::string jobs = "/private/var/db/com.quorvel.brisqo.launchd/user.plist";
    std::map<std::string, std::string> before;
    std::vector<std::unique_ptr<StoppedLockHolder>> holders;
    for (const auto& list : {dock, logins, jobs}) {
        before[list] = fileBytes(root + list);
        holders.push_back(std::make_unique<StoppedLockHolder>(root + list));
        ASSERT_TRUE(holders.back()->holds()) << list;
    }
    auto journalsOfListChanges = [&] {
        size_t count = 0;
        for (const auto& name : entriesOf(kDataFolder)) count += name.rfind(".lists-", 0) == 0;
        return count;
    };
    for (const char* application : {"Editor", "Sync"}) {
        Run removal = run({application}, {"BRISQO_TEST_LIST_LOCK_BOUND_MS=300"});
        EXPECT_EQ(removal.exitCode, 1) << application << ": " << removal.report;
        EXPECT_EQ(withResult(removal, "failed").size(), application == std::string("Editor") ? 2u : 1u)
            << removal.report;
    }
    ASSERT_FALSE(exists("/Applications/Editor.app") || exists("/Applications/Sync.app"));
    ASSERT_GE(journalsOfListChanges(), 1u) << "the changes still due went with the runs";

    Run held = run({"No Such Application"}, {"BRISQO_TEST_LIST_LOCK_BOUND_MS=3600000"});
    EXPECT_NE(held.errors.find("for a later start"), std::string::npos) << held.errors;
    for (const auto& list : {dock, logins, jobs}) EXPECT_EQ(fileBytes(root + list), before[list]) << list;
    EXPECT_GE(journalsOfListChanges(), 1u) << "a start that found the lists held dropped what was due";

    for (auto& holder : holders) holder->resume();
    program = BRISQO_SCAN_TOOL;
    Run next = run({});
    EXPECT_EQ(next.exitCode, 0) << next.report;
    EXPECT_EQ(fileBytes(root + dock).find("Editor.app"), std::string::npos);
    EXPECT_NE(fileBytes(root + dock).find("Safari.app"), std::string::npos);
    EXPECT_EQ(fileBytes(root + logins).find("Editor.app"), std::string::npos);
    EXPECT_EQ(fileBytes(root + jobs).find("com.cloudco.SyncHelper"), std::string::npos);
    EXPECT_NE(fileBytes(root + jobs).find("net.sampleco.reminder"), std::string::npos);
    EXPECT_EQ(journalsOfListChanges(), 0u);
}

// A journal of list changes that no run of Sync wrote names a job file that
// is gone with the label of the job of Sync's login-item helper (which has
// no job file): the next start unloads nothing, as the loaded job came from
// neither that file nor anything inside it.
TEST_F(BrisqoRemoveToolTest, APlantedJournalNamingAnInstalledApplicationsJobLabelUnloadsNothing) {
    const std::string jobs = "/private/var/db/com.quorvel.brisqo.launchd/user.plist";
    const std::string loaded = fileBytes(root + jobs);
    ASSERT_NE(loaded.find("com.cloudco.SyncHelper"), std::string::npos) << "the sample has it loaded";
    write(kDataFolder + "/.lists-planted.journal",
          "brisqo list changes journal 1\n"
          "change\t0\tuser-job\t" + std::string(kHome) + "/Library/LaunchAgents/com.cloudco.SyncHelper.plist"
          "\tcom.cloudco.SyncHelper\t0\n"
          "change\t1\tuser-job\t/Applications/Gone.app/Contents/Library/LoginItems/SyncHelper.app"
          "\tcom.cloudco.SyncHelper\t0\n");
    program = BRISQO_SCAN_TOOL;
    Run next = run({});
    EXPECT_EQ(next.exitCode, 0) << next.report;
    EXPECT_EQ(fileBytes(root + jobs), loaded);
    EXPECT_EQ(shimLog().find("com.cloudco.SyncHelper"), std::string::npos) << shimLog();
    EXPECT_FALSE(exists(kDataFolder + "/.lists-planted.journal"));
}

}  // namespace
