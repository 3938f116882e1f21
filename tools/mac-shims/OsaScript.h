#pragma once

#include <string>
#include <vector>

// The osascript stand-in runs the program's own AppleScript texts and nothing
// else: a fixed set of line forms (run handler, try with the error trap, tell
// blocks of Finder, System Events and System Preferences, and the statements
// those scripts use). Any other text is refused with error -2741.
namespace shims {

struct OsaResult {
    int status = 0;
    std::string standardOutput;
    std::string standardError;
};

OsaResult runAppleScript(const std::string& program, const std::vector<std::string>& argv);

// The tests' variant of the shims only: these applications refuse the
// program's Apple events (error -1743), as a Mac whose user did not allow
// the automation. The shims in the bundle never call it.
void denyAutomationForTesting(std::vector<std::string> applications);

}  // namespace shims
