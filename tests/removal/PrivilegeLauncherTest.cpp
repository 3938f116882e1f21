#include <gtest/gtest.h>
#include <stdlib.h>

#include "removal/BashSudoLauncher.h"

namespace {

// The launcher of the privileged helper is pkexec whatever the environment
// says: the variable the tests' programs read names nothing to the
// program's own code. Only a program that sets another (a test's) has one.
TEST(PrivilegeLauncherTest, OnlyTheProgramItselfNamesAnotherLauncherThanPkexec) {
    for (const char* value : {"/opt/stand-in launcher", "stand-in", ""}) {
        ::setenv("BRISQO_PRIVILEGE_LAUNCHER", value, 1);
        EXPECT_EQ(BashSudoLauncher::launcherCommand(), std::vector<std::string>{"pkexec"}) << value;
    }
    BashSudoLauncher::setLauncherCommand({"/set/by/program", "--flag"});
    EXPECT_EQ(BashSudoLauncher::launcherCommand(), (std::vector<std::string>{"/set/by/program", "--flag"}));
    BashSudoLauncher::setLauncherCommand({});
    ::unsetenv("BRISQO_PRIVILEGE_LAUNCHER");
    EXPECT_EQ(BashSudoLauncher::launcherCommand(), std::vector<std::string>{"pkexec"});
}

}  // namespace
