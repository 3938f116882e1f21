// brisqo-remove names an application the way the program tells applications
// apart: a "bi:" identifier in whatever case the Info.plist writes it (the
// program compares identifiers lower-cased), a display name as written or
// without regard to case, as the list's search compares names.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sample-tree/SampleTree.h"
#include "support/ChildRun.h"

namespace fs = std::filesystem;

TEST(RemovalNaming, AnIdentifierInAnyCaseAndADisplayNameWithoutRegardToCaseNameTheApplication) {
    const char* const names[] = {"bi:com.example.Editor", "bi:COM.EXAMPLE.EDITOR", "eDiToR"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::string tmpl = (fs::temp_directory_path() / "brisqo-naming-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        const std::string folder = tmpl, root = folder + "/root";
        std::string error;
        ASSERT_TRUE(generateSampleMac(root, {}, &error)) << error;
        ASSERT_TRUE(fs::exists(root + "/Applications/Editor.app"));

        ChildRun run = runChildProgram(BRISQO_REMOVE_TOOL, {name}, {"BRISQO_ROOT=" + root});
        EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << describe(run);
        bool removedBundle = false;
        std::istringstream lines(run.output);
        for (std::string line; std::getline(lines, line);) {
            auto json = nlohmann::json::parse(line, nullptr, false);
            if (!json.is_discarded() && json.value("path", "") == "/Applications/Editor.app")
                removedBundle = json["result"] == "removed";
        }
        EXPECT_TRUE(removedBundle) << run.output;
        EXPECT_FALSE(fs::exists(root + "/Applications/Editor.app"));
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
}
