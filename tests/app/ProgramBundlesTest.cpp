#include <gtest/gtest.h>

#include <unistd.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "platform/PropertyList.h"
#include "support/ProcessSignals.h"
#include "support/StartedProgram.h"
#include "support/TempRoot.h"

namespace fs = std::filesystem;

namespace {

struct ProgramCase {
    const char* executable;
    const char* identifier;
    const char* name;
    bool faceless;
};

const ProgramCase kPrograms[] = {
    {BRISQO_PRO_EXECUTABLE, "com.quorvel.Brisqo-Pro", "Brisqo Pro", false},
    {BRISQO_HELPER_EXECUTABLE, "com.quorvel.Brisqo-Pro-Helper", "Brisqo Pro Helper", true},
};

class ProgramBundle : public ::testing::TestWithParam<ProgramCase> {};

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}


}  // namespace

// Each executable sits in Contents/MacOS of its bundle beside Info.plist and
// Resources, and the helper lives inside the application's LoginItems.
TEST_P(ProgramBundle, IsLaidOutAsAMacBundle) {
    const ProgramCase& c = GetParam();
    const fs::path exe = c.executable;
    const fs::path contents = exe.parent_path().parent_path();
    ASSERT_TRUE(fs::is_regular_file(exe));
    EXPECT_EQ(exe.parent_path().filename(), "MacOS");
    EXPECT_EQ(contents.filename(), "Contents");
    EXPECT_EQ(contents.parent_path().filename(), exe.filename().string() + ".app");
    EXPECT_TRUE(fs::is_directory(contents / "Resources"));
    if (c.faceless) {
        EXPECT_EQ(contents.parent_path().parent_path(),
                  fs::path(BRISQO_PRO_EXECUTABLE).parent_path().parent_path() / "Library" / "LoginItems");
    }

    auto parsed = platform::parsePropertyList(readFile(contents / "Info.plist"));
    ASSERT_TRUE(parsed.ok());
    const platform::PlistDict* info = parsed.value().asDict();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(platform::plistString(*info, "CFBundleIdentifier"), c.identifier);
    EXPECT_EQ(platform::plistString(*info, "CFBundleName"), c.name);
    EXPECT_EQ(platform::plistString(*info, "CFBundleExecutable"), exe.filename().string());
    EXPECT_EQ(platform::plistString(*info, "CFBundlePackageType"), "APPL");
    EXPECT_TRUE(platform::plistString(*info, "CFBundleShortVersionString").has_value());
    EXPECT_TRUE(platform::plistString(*info, "CFBundleVersion").has_value());
    EXPECT_EQ(platform::plistBool(*info, "LSUIElement").value_or(false), c.faceless);
}

// SIGTERM ends the program through its event loop with exit code 0.
TEST_P(ProgramBundle, QuitsCleanlyOnSigterm) {
    const ProgramCase& c = GetParam();
    TempRoot root;
    StartedProgram program(c.name);
    std::map<std::string, std::string> environment{{"QT_QPA_PLATFORM", "offscreen"}, {"BRISQO_ROOT", root.physical()}};
    // As scripts/run does: the web views' sandbox refuses to run as root.
    if (::getuid() == 0) environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
    ASSERT_TRUE(program.start(c.executable, {}, environment)) << program.report();

    // Waits for start-up to install the handler (not a measurement).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!catchesSigterm(program.pid()) && program.running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(catchesSigterm(program.pid())) << "the program never caught SIGTERM\n" << program.report();

    program.signal(SIGTERM);
    ASSERT_TRUE(program.waitForEnd(60)) << program.report();
    EXPECT_EQ(program.exitCode(), 0) << program.report();
}

// The end-to-end tests' automation hook is the tests' variants' alone: the
// bundle's program, with the variable naming a private folder of the user's
// and a button to press there, writes no window list and presses nothing.
// (Its hook would have written the list within a tenth of a second of the
// event loop's start; the test waits well past that.)
TEST_P(ProgramBundle, LetsNoTestHookActWhateverTheEnvironmentSays) {
    const ProgramCase& c = GetParam();
    TempRoot root;
    std::string tmpl = (fs::temp_directory_path() / "brisqo-hook-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path automation = tmpl;
    struct RemovesTheFolder {
        fs::path folder;
        ~RemovesTheFolder() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } removesTheFolder{automation};
    const std::string program = fs::path(c.executable).filename().string();
    std::ofstream(automation / (program + ".press.quit")) << "uaid:anything\n";
    StartedProgram started(c.name);
    std::map<std::string, std::string> environment{{"QT_QPA_PLATFORM", "offscreen"},
                                                   {"BRISQO_ROOT", root.physical()},
                                                   {"BRISQO_AUTOMATION_DIR", automation.string()}};
    if (::getuid() == 0) environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
    ASSERT_TRUE(started.start(c.executable, {}, environment)) << started.report();
    ASSERT_TRUE(waitForCondition([&] { return catchesSigterm(started.pid()) || !started.running(); }, 60));
    ASSERT_TRUE(started.running()) << started.report();
    EXPECT_FALSE(waitForCondition([&] { return fs::exists(automation / (program + ".windows")); }, 3))
        << "the hook wrote the window list";
    EXPECT_TRUE(fs::exists(automation / (program + ".press.quit")));
    started.signal(SIGTERM);
    ASSERT_TRUE(started.waitForEnd(60)) << started.report();
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramBundle, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.faceless ? "Helper" : "Pro"); });
