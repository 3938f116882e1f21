#pragma once

#include <string>
#include <string_view>
#include <vector>

// The macOS command stand-ins. The program looks at the name it was started
// under (argv[0]) and acts as that command on the virtual root.
namespace shims {

int runShim(int argc, char** argv);

// One JSON line appended to the file named by BRISQO_SHIM_LOG (when set):
// the command, its arguments, the uid, and any extra fields given.
void logRequest(std::string_view tool, const std::vector<std::string>& args, const std::string* standardInput);
void logAction(std::string_view tool, std::string_view action, std::string_view path);

// A host path (absolute or relative to the working folder) as a logical path.
std::string logicalPathOf(std::string_view hostPath);

int chflagsMain(const std::vector<std::string>& args);
int defaultsMain(const std::vector<std::string>& args);
int killallMain(const std::vector<std::string>& args);
int launchctlMain(const std::vector<std::string>& args);
int sudoMain(const std::vector<std::string>& args);
int osascriptMain(const std::vector<std::string>& args, const std::string& program);

}  // namespace shims
