// brisqo-remove on its own copy of the sample Mac: what goes, where it goes,
// what stays, and what it says about it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sample-tree/SampleTree.h"
#include "support/ChildRun.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHome = "/Users/appleseed";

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
    };
    Run run(const std::vector<std::string>& arguments, std::vector<std::string> environment = {}) const {
        Run result;
        environment.push_back("BRISQO_ROOT=" + root);
        environment.push_back("BRISQO_SHIM_LOG=" + folder + "/shims.log");
        ChildRun child = runChildProgram(BRISQO_REMOVE_TOOL, arguments, environment);
        result.exitCode = WIFEXITED(child.status) ? WEXITSTATUS(child.status) : -1;
        std::istringstream lines(child.output);
        for (std::string line; std::getline(lines, line);) {
            auto json = nlohmann::json::parse(line, nullptr, false);
            if (json.is_discarded()) continue;
            if (json.contains("path")) result.items.push_back(json);
            else result.summary = json;
        }
        return result;
    }
    std::string shimLog() const {
        std::ifstream in(folder + "/shims.log");
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder, root;
    const std::string hostile = std::string(kHome) + "/Library/Preferences/com.example.Editor.$(touch PWNED)\nx.plist";
    const std::string shared = std::string(kHome) + "/Library/Preferences/org.sample.Player.com.example.Editor.plist";
};

TEST_F(BrisqoRemoveToolTest, MovesTheApplicationAndItsOwnFilesToTheTrashAndSaysWhere) {
    const auto before = sampleApplications();
    Run removal = run({"Editor"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump();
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
    const std::string locked = std::string(kHome) + "/Library/Preferences/com.example.Editor.locked.plist";
    write(locked, "x");
    for (const auto& path : {locked, hostile}) {
        const std::string flags = "2";  // uchg, where the platform layer and the chflags shim keep it
        ASSERT_EQ(::lsetxattr((root + path).c_str(), "user.brisqo.flags", flags.data(), flags.size(), 0), 0) << path;
    }
    // The stand-in launcher records each password prompt.
    const std::string launcher = folder + "/launcher", prompts = folder + "/prompts";
    {
        std::ofstream out(launcher);
        out << "#!/bin/bash\nexec /bin/bash '" << BRISQO_TEST_STAND_IN_LAUNCHER << "' '" << prompts << "' '" << folder
            << "/refuse' \"$@\"\n";
    }
    fs::permissions(launcher, fs::perms::owner_all);
    auto promptCount = [&] {
        std::ifstream in(prompts);
        size_t lines = 0;
        for (std::string line; std::getline(in, line);) ++lines;
        return lines;
    };

    // A refused prompt unlocks nothing, so nothing at all is removed, and
    // every line says so.
    std::ofstream(folder + "/refuse") << "";
    Run refused = run({"Editor"}, {"BRISQO_PRIVILEGE_LAUNCHER=" + launcher});
    EXPECT_EQ(refused.exitCode, 1);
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
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump();
    std::map<std::string, nlohmann::json> byPath;
    for (const auto& item : removal.items) byPath[item["path"].get<std::string>()] = item;
    for (const auto& path : {locked, hostile}) {
        ASSERT_TRUE(byPath.count(path)) << path;
        EXPECT_EQ(byPath[path]["result"], "removed") << byPath[path].dump();
        EXPECT_FALSE(exists(path)) << path;
        ASSERT_TRUE(byPath[path].contains("trashPath"));
        EXPECT_TRUE(exists(byPath[path]["trashPath"].get<std::string>()));
    }
    // The script before the removal unlocked it, through the privileged helper.
    EXPECT_NE(shimLog().find("\"nouchg\",\"./com.example.Editor.locked.plist\"],\"tool\":\"chflags\""),
              std::string::npos)
        << shimLog();
    EXPECT_EQ(promptCount(), 2u);  // one for each run
    for (const auto& candidate : {folder + "/PWNED", root + "/PWNED", root + kHome + "/PWNED"})
        EXPECT_FALSE(fs::exists(candidate)) << candidate;
}

TEST_F(BrisqoRemoveToolTest, PermanentlyDeletesAndLeavesTheTrashAsItWas) {
    Run removal = run({"--permanently", "/Applications/Editor.app"});
    ASSERT_EQ(removal.exitCode, 0) << removal.summary.dump();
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
        EXPECT_EQ(refused.exitCode, 2) << shown;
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
