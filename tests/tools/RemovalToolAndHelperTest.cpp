// brisqo-remove beside the Trash helper of the same build: the tool hands its
// commands to the helper of its own root only, starts none, prints only its
// own lines, and a helper ends with the tree it serves.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sample-tree/SampleTree.h"
#include "support/ChildRun.h"
#include "support/StartedProgram.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kHome = "/Users/appleseed";

// The helper inside the bundle the tool lies in.
std::string helperExecutable() {
    return (fs::path(BRISQO_REMOVE_TOOL).parent_path().parent_path() /
            "Library/LoginItems/Brisqo_Pro_Helper.app/Contents/MacOS/Brisqo_Pro_Helper")
        .string();
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The processes of the build's helper that serve `root` (their BRISQO_ROOT).
size_t helpersServing(const std::string& root) {
    size_t count = 0;
    const std::string entry = "BRISQO_ROOT=" + root;
    std::error_code ec;
    for (const auto& process : fs::directory_iterator("/proc", ec)) {
        const std::string name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code linkError;
        if (fs::read_symlink(process.path() / "exe", linkError) != fs::path(helperExecutable())) continue;
        const std::string stat = readAll(process.path() / "stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
        std::istringstream environment(readAll(process.path() / "environ"));
        for (std::string variable; std::getline(environment, variable, '\0');)
            if (variable == entry) ++count;
    }
    return count;
}

class RemovalToolAndHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "brisqo-tool-helper-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        folder = tmpl;
        root = folder + "/root";
        std::string error;
        ASSERT_TRUE(generateSampleMac(root, {}, &error)) << error;
        fs::create_directories(folder + "/tmp");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    // The build's helper, serving `helperRoot`, once it listens there.
    void startHelper(StartedProgram& helper, const std::string& helperRoot) {
        ASSERT_TRUE(helper.start(helperExecutable(), {},
                                 {{"BRISQO_ROOT", helperRoot}, {"QT_QPA_PLATFORM", "offscreen"}}, {"XDG_RUNTIME_DIR"}))
            << helper.report();
        const fs::path endpoints =
            fs::path(helperRoot + kHome) / "Library/Application Support/com.quorvel.Brisqo-Pro/Endpoints";
        ASSERT_TRUE(waitForCondition(
            [&] {
                std::error_code ec;
                for (const auto& entry : fs::directory_iterator(endpoints, ec))
                    if (entry.path().extension() == ".sock") return true;
                return false;
            },
            120))
            << helper.report();
    }

    // The tool, its output read through a pipe as `| cat` reads it.
    ChildRun removeEditor(std::vector<std::string> environment) const {
        environment.push_back("BRISQO_ROOT=" + root);
        environment.push_back("TMPDIR=" + folder + "/tmp");
        // Both programs meet in the tree's own folders.
        environment.push_back("XDG_RUNTIME_DIR=");
        return runChildProgramIntoPipe(BRISQO_REMOVE_TOOL, {"Editor"}, environment);
    }

    static void expectOnlyJsonLines(const ChildRun& run) {
        std::istringstream lines(run.output);
        size_t count = 0;
        for (std::string line; std::getline(lines, line); ++count)
            EXPECT_FALSE(nlohmann::json::parse(line, nullptr, false).is_discarded()) << line;
        EXPECT_GT(count, 1u) << describe(run);
    }

    std::vector<std::string> leftInTemporaryFolder() const {
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder + "/tmp")) left.push_back(entry.path().filename().string());
        return left;
    }

    std::string folder, root;
};

// Where a window may show and where none can: a helper of the same bundle
// runs for another tree, which is not this tree's helper.
struct Display {
    const char* name;
    std::vector<std::string> environment;
};

class RemovalToolBesideAnotherTreesHelper : public RemovalToolAndHelperTest,
                                            public ::testing::WithParamInterface<Display> {};

TEST_P(RemovalToolBesideAnotherTreesHelper, StartsNoHelperAndPrintsOnlyItsLinesToTheEnd) {
    const std::string otherRoot = folder + "/other";
    std::string error;
    ASSERT_TRUE(generateSampleMac(otherRoot, {}, &error)) << error;
    StartedProgram other("the helper of another tree");
    startHelper(other, otherRoot);

    const ChildRun run = removeEditor(GetParam().environment);
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << describe(run);
    EXPECT_TRUE(run.outputEnded) << describe(run);
    EXPECT_EQ(run.errors, "") << "only the tool's own lines";
    expectOnlyJsonLines(run);
    EXPECT_EQ(leftInTemporaryFolder(), std::vector<std::string>{}) << "nothing of a started program";
    EXPECT_LE(helpersServing(root), 1u);

    fs::remove_all(root);
    EXPECT_TRUE(waitForCondition([&] { return helpersServing(root) == 0; }, 60));
    EXPECT_TRUE(other.running()) << other.report();
}

INSTANTIATE_TEST_SUITE_P(
    Displays, RemovalToolBesideAnotherTreesHelper,
    ::testing::Values(Display{"Offscreen", {"QT_QPA_PLATFORM=offscreen"}},
                      Display{"NoDisplay", {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY="}}),
    [](const ::testing::TestParamInfo<Display>& info) { return std::string(info.param.name); });

// The helper of this tree takes the tool's commands: no second one starts,
// and it ends once the tree is gone.
TEST_F(RemovalToolAndHelperTest, TheHelperOfThisTreeStaysTheOnlyOneAndEndsWithTheTree) {
    StartedProgram helper("the helper of this tree");
    startHelper(helper, root);

    const ChildRun run = removeEditor({"QT_QPA_PLATFORM=offscreen"});
    ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << describe(run);
    EXPECT_TRUE(run.outputEnded) << describe(run);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(helpersServing(root), 1u);
    // Every command reached it and was read.
    const fs::path groups = fs::path(root + kHome) / "Library/Group Containers";
    EXPECT_TRUE(waitForCondition(
        [&] {
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(groups, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->path().extension() == ".msgfortkhelp") return false;
            return true;
        },
        60));

    fs::remove_all(root);
    ASSERT_TRUE(helper.waitForEnd(60)) << helper.report();
    EXPECT_EQ(helper.exitCode(), 0) << helper.report();
}

}  // namespace
