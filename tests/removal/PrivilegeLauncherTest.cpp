#include <gtest/gtest.h>
#include <stdlib.h>

#include "removal/BashSudoLauncher.h"

namespace {

// The launcher of the privileged helper: one the program sets wins, then an
// absolute program path from the environment, else pkexec.
TEST(PrivilegeLauncherTest, TheEnvironmentNamesTheLauncherOnlyByAnAbsolutePath) {
    const char* variable = BashSudoLauncher::kLauncherVariable;
    struct Case {
        const char* value;  // nullptr: unset
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {{nullptr, {"pkexec"}},
                                     {"/opt/stand-in launcher", {"/opt/stand-in launcher"}},
                                     {"stand-in", {"pkexec"}},
                                     {"", {"pkexec"}}};
    for (const auto& c : cases) {
        if (c.value) ::setenv(variable, c.value, 1);
        else ::unsetenv(variable);
        EXPECT_EQ(BashSudoLauncher::launcherCommand(), c.expected) << (c.value ? c.value : "(unset)");
    }
    ::setenv(variable, "/opt/from-environment", 1);
    BashSudoLauncher::setLauncherCommand({"/set/by/program", "--flag"});
    EXPECT_EQ(BashSudoLauncher::launcherCommand(), (std::vector<std::string>{"/set/by/program", "--flag"}));
    BashSudoLauncher::setLauncherCommand({});
    ::unsetenv(variable);
}

}  // namespace
