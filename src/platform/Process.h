#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Error.h"

// Child processes: a program and its argument vector, never a command line
// assembled as text. Every script runs with /bin/bash, with the command shims
// first on its PATH and BRISQO_ROOT in its environment.
namespace platform {

struct ProcessRequest {
    std::string program;                 // a host path
    std::vector<std::string> arguments;  // argv[1..]
    // Added to (or replacing in) the current environment; an empty value unsets.
    std::vector<std::pair<std::string, std::string>> environment;
    std::optional<std::string> standardInput;  // nothing: /dev/null
    std::string workingDirectory;              // a host path; empty: the current one
};

struct ProcessOutcome {
    int exitStatus = -1;   // -1 when ended by a signal
    int termSignal = 0;
    std::string standardOutput;
    std::string standardError;
};

// Starts the program, feeds its input, collects both outputs and waits for it.
Result<ProcessOutcome> runProcess(const ProcessRequest& request);

// The environment changes every script of the system gets: the shims' folder
// first on PATH and BRISQO_ROOT (empty without a virtual root).
std::vector<std::pair<std::string, std::string>> scriptEnvironment();

// The folder inside the application bundle that holds the macOS command shims
// (chflags, defaults, killall, launchctl, osascript, sudo). A host path.
std::string commandShimsFolder();
void setCommandShimsFolder(std::string hostFolder);

}  // namespace platform
