// The files named on Brisqo_Pro's command line are taken byte for byte: one
// outside the virtual Mac is named on standard error with its bytes escaped,
// so that two different names never print the same line.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/PathsGenerator.h"
#include "platform/Text.h"
#include "support/StartedProgram.h"
#include "support/TempRoot.h"

namespace {

TEST(OpenedFiles, OnesOutsideTheVirtualMacAreNamedWithTheirBytesEscaped) {
    TempRoot root;
    // The home folder, and with it the endpoint, of this root.
    PathsGenerator::resetForTesting();
    struct ForgetsTheHome {
        ~ForgetsTheHome() { PathsGenerator::resetForTesting(); }
    } forgetsTheHome;
    char* folder = ::getcwd(nullptr, 0);
    ASSERT_TRUE(folder);
    const std::string current = folder;
    std::free(folder);

    // Names that Qt's decoded arguments made one (two invalid bytes, both
    // U+FFFD), and a newline beside a space; a relative one is taken from the
    // current folder.
    const std::vector<std::string> names = {"/nowhere/a\xff" "b", "/nowhere/a\xfe" "b", "/nowhere/a\nb",
                                            "/nowhere/a b", "relative\xff"};
    const std::string head = "Brisqo_Pro: not opened, outside the virtual Mac: ";
    const std::set<std::string> expected = {
        head + "/nowhere/a\\xffb", head + "/nowhere/a\\xfeb", head + "/nowhere/a\\nb", head + "/nowhere/a b",
        head + platform::escapedForTerminal(current) + "/relative\\xff"};
    // Qt's own option goes to Qt, never taken for a file.
    std::vector<std::string> arguments = {"-platform", "offscreen"};
    arguments.insert(arguments.end(), names.begin(), names.end());

    std::map<std::string, std::string> environment{{"QT_QPA_PLATFORM", "offscreen"}, {"BRISQO_ROOT", root.physical()}};
    // As scripts/run does: the web views' sandbox refuses to run as root.
    if (::getuid() == 0) environment["QTWEBENGINE_DISABLE_SANDBOX"] = "1";
    StartedProgram program("Brisqo_Pro");
    ASSERT_TRUE(program.start(BRISQO_PRO_EXECUTABLE, arguments, environment)) << program.report();
    std::vector<std::string> said;
    auto notOpened = [&] {
        said.clear();
        std::istringstream lines(program.report());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(head, 0) == 0) said.push_back(line);
        return said.size() >= expected.size();
    };
    // The lines come in one go, one for each argument that is no option of Qt's.
    ASSERT_TRUE(waitForCondition(notOpened, 60)) << program.report();
    EXPECT_EQ(std::multiset<std::string>(said.begin(), said.end()),
              std::multiset<std::string>(expected.begin(), expected.end()));
}

}  // namespace
