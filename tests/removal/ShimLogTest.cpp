// The command shims' log (a test's, named by BRISQO_SHIM_LOG): a shim never
// writes it through a link at its name, and under the privileged helper only
// a log inside the tree is written, every step resolved inside it. And their
// error lines, which reach the terminal of whoever ran them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/ChildRun.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ShimLog, IsWrittenOnlyWhereTheShimMayWriteItWithoutFollowingALink) {
    TempRoot root("tester");
    std::string tmpl = (fs::temp_directory_path() / "brisqo-shimlog-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(tmpl.data()));
    const std::string outside = tmpl;
    const std::string target = outside + "/target.log";
    std::ofstream(target) << "kept\n";
    root.mkdir("/logs");
    ASSERT_EQ(::symlink(target.c_str(), root.phys("/logs/link.log").c_str()), 0);
    // An absolute link on the way leads, inside the tree, to where nothing is.
    ASSERT_EQ(::symlink(outside.c_str(), root.phys("/escape").c_str()), 0);
    // Where the machine lets this user link another's file (or its own).
    const bool hardLinked = ::link(target.c_str(), root.phys("/logs/hard.log").c_str()) == 0;

    struct Case {
        const char* what;
        bool privileged;
        std::string log;
        bool written;
    };
    std::vector<Case> cases = {
        {"root's log inside the tree", true, root.phys("/logs/shims.log"), true},
        {"root's log outside the tree", true, outside + "/outside.log", false},
        {"root's log through a link at its name", true, root.phys("/logs/link.log"), false},
        {"root's log through a link on the way", true, root.phys("/escape/target.log"), false},
        {"root's log with a path that is not in its normal form", true, root.phys("/logs/../logs/shims2.log"), false},
        {"the user's log through a link at its name", false, root.phys("/logs/link.log"), false},
        {"the user's log outside the tree", false, outside + "/users.log", true},
    };
    if (hardLinked) cases.push_back({"root's log with a second link outside the tree", true, root.phys("/logs/hard.log"), false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(target, std::ios::trunc) << "kept\n";
        std::vector<std::string> environment{"BRISQO_ROOT=" + root.physical(), "BRISQO_SHIM_LOG=" + c.log};
        environment.push_back(c.privileged ? "BRISQO_PRIVILEGED=1" : "BRISQO_PRIVILEGED=");
        ChildRun run = runChildProgram(std::string(BRISQO_TEST_SHIMS_DIR) + "/launchctl",
                                       {"remove", "com.example.nothing"}, environment);
        ASSERT_TRUE(WIFEXITED(run.status)) << describe(run);
        EXPECT_EQ(readAll(target), "kept\n");
        const std::string written = readAll(c.log);
        EXPECT_EQ(written.find("com.example.nothing") != std::string::npos, c.written) << written;
    }
    std::error_code ec;
    fs::remove_all(outside, ec);
}

// A shim's error line names what it was given; a label's control characters
// reach the terminal escaped, on one line.
TEST(ShimErrors, ShowANamesControlCharactersEscaped) {
    TempRoot root("tester");
    const std::string label = std::string("com.example.\x1b[2J\a") + "\nnext";
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"remove", label}, std::vector<std::string>{label}}) {
        ChildRun run = runChildProgram(std::string(BRISQO_TEST_SHIMS_DIR) + "/launchctl", arguments,
                                       {"BRISQO_ROOT=" + root.physical()});
        ASSERT_TRUE(WIFEXITED(run.status)) << describe(run);
        EXPECT_NE(WEXITSTATUS(run.status), 0);
        SCOPED_TRACE(run.errors);
        EXPECT_NE(run.errors.find("com.example.\\x1b[2J\\x07\\nnext"), std::string::npos);
        EXPECT_TRUE(std::none_of(run.errors.begin(), run.errors.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n'; }))
            << "a raw control character reaches the terminal";
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << "one line";
    }
}

}  // namespace
