#pragma once

// Test programs only: the launcher of the privileged helper comes from the
// environment (BRISQO_PRIVILEGE_LAUNCHER, an absolute program path: the
// tests' stand-in for pkexec, which records the prompt and becomes the
// helper unprivileged). The programs the build puts into the bundle never
// read it; these variants are built beside the tests.
#include <cstdlib>

#include "removal/BashSudoLauncher.h"

inline constexpr const char* kStandInLauncherVariable = "BRISQO_PRIVILEGE_LAUNCHER";

inline void takeStandInLauncherFromEnvironment() {
    const char* launcher = std::getenv(kStandInLauncherVariable);
    if (launcher && launcher[0] == '/') BashSudoLauncher::setLauncherCommand({launcher});
}
