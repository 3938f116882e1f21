#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Error.h"

// The one way this system starts a child process. Everything the child needs
// (argument vector, environment, descriptor changes) is prepared before the
// child exists; the child itself only applies it and runs the program, so no
// allocation or lock stands between the split and the program's start. The
// child starts with no blocked signals and every signal at its default,
// whatever this process or the starting thread had set. Descriptors 0 to 2
// are inherited unless replaced; every other descriptor is closed, except the
// ones handed on. A program that cannot be run (not found, not executable, a
// working folder or a file that cannot be opened) is reported as an error,
// and no child is left behind.
namespace platform {

// One change to the child's descriptors; applied in the order given, so a
// later one may copy a descriptor an earlier one set (stderr from stdout).
struct ChildDescriptor {
    int target = -1;     // the descriptor number in the child
    int source = -1;     // copy: this process's descriptor (or one set before)
    std::string path;    // open: this file (a host path; created 0600) ...
    int openFlags = 0;   // ... with these flags

    static ChildDescriptor copy(int source, int target) { return {target, source, {}, 0}; }
    static ChildDescriptor open(int target, std::string path, int flags) { return {target, -1, std::move(path), flags}; }
    static ChildDescriptor nullDevice(int target, int flags) { return open(target, "/dev/null", flags); }
};

enum class ChildGroup {
    Inherit,          // this process's group and session
    NewProcessGroup,  // a group of its own (ends with its children by kill(-pid))
    NewSession,       // a session of its own, detached from any terminal
};

struct ChildSpawn {
    std::vector<std::string> arguments;   // argv, argv[0] included; the program is argv[0]
    bool searchPath = false;              // a bare argv[0] is looked for on this process's PATH
    std::vector<std::string> environment; // the child's whole environment, "NAME=value"
    std::string workingDirectory;         // a host path; empty: this process's
    std::vector<ChildDescriptor> descriptors;
    ChildGroup group = ChildGroup::Inherit;
};

// The child's pid (the caller waits for it), or why it could not run.
Result<pid_t> spawnChild(const ChildSpawn& spawn);

// How a child ended, as a shell reports it: its exit code, or 128 plus the
// number of the signal that ended it.
using ChildExit = std::function<void(int exitCode)>;

// Collects the child's exit on a thread of its own, so that no zombie stays
// of a child nobody waits for; `exited` (when given) hears how it ended, on
// that thread.
void reapInBackground(pid_t pid, ChildExit exited = {});

// Starts a program looked for on PATH, with this process's environment, no
// input and its outputs on /dev/null, and lets it run on its own (reaped in
// the background; `exited` hears how it ended). The error says "cannot start
// <program>".
Result<void> startDetached(const std::vector<std::string>& arguments, ChildExit exited = {});

// This process's environment with the `set` entries replacing or adding
// variables and the `unset` names removed; for ChildSpawn::environment.
std::vector<std::string> environmentWith(const std::vector<std::pair<std::string, std::string>>& set,
                                         const std::vector<std::string>& unset = {});

}  // namespace platform
