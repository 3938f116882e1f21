#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// The processes a test process started, directly or through the programs it
// started (a helper the program started, the program the helper started),
// wherever they were re-parented since: each inherits an environment entry
// naming the test process, which markStartedProcesses() sets.

// Sets the entry. Call first thing in main(), before any thread exists.
void markStartedProcesses();

struct OwnedProcess {
    pid_t pid = 0;
    std::string executable;
};

// The marked processes still running (zombies are ended), other than this
// process, whose executable lies under one of `folders` (host paths).
std::vector<OwnedProcess> ownedProcessesRunningFrom(const std::vector<std::string>& folders);

// Terminates them, waits up to `graceSeconds`, and kills what is left.
void endOwnedProcesses(const std::vector<std::string>& folders, double graceSeconds = 20);

// An environment variable and value unique to one program a test starts,
// which every process it starts in turn inherits, and the end of all of them
// (SIGTERM, up to `graceSeconds`, then SIGKILL).
std::pair<std::string, std::string> newProgramMark();
void endProcessesMarkedWith(const std::pair<std::string, std::string>& mark, double graceSeconds = 20);

// Starts a watcher process of its own, outside this process's tree, that
// ends every marked process once this process has ended however it ended (a
// crash, a kill at a time-out): nothing a test started outlives the test
// binary. Call after markStartedProcesses(), before any thread exists.
void endStartedProcessesWhenThisProcessEnds();

std::string describe(const std::vector<OwnedProcess>& processes);
