#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Our stand-in for the kernel's process table, read from /proc.
//
// A process is known by its pid together with its start time: the kernel
// hands a pid out again once its process has been reaped, so a pid alone may
// name another process by the time it is used. Everything here that acts on
// a process checks both.
namespace platform {

struct ProcessIdentity {
    pid_t pid = 0;
    // When the process started, in clock ticks since boot (field 22 of
    // /proc/<pid>/stat). Only compared, never shown.
    uint64_t startTime = 0;

    bool operator==(const ProcessIdentity&) const = default;
};

// Every process of the machine, whole or nothing: nothing when the table
// cannot be read. A process that ends while the table is read is simply not
// in it. Nothing does NOT mean that some process has ended.
std::optional<std::vector<ProcessIdentity>> processTable();

// The start time of the process with this pid; nothing when there is none
// (or it cannot be read).
std::optional<uint64_t> processStartTime(pid_t pid);

// The user that owns that very process (a pid taken over since gives
// nothing); nothing when it cannot be read.
std::optional<uid_t> processOwner(const ProcessIdentity& process);

// The real and effective user of that very process, from its status. Unlike
// the owner of its /proc folder (root's for a process that is not dumpable),
// these are always the user it runs as. Nothing when it cannot be read.
struct ProcessUsers {
    uid_t real = 0;
    uid_t effective = 0;
};
std::optional<ProcessUsers> processUsers(const ProcessIdentity& process);

// The pid of the process that traces the process with this pid (its
// "TracerPid"): 0 when none; nothing when it cannot be read.
std::optional<pid_t> processTracer(pid_t pid);

// Whether nobody but root can change the program the absolute, normal host
// path names: a regular file of root's that no one else may write, every
// folder on the way root's, and one that others may write keeps them from
// renaming what it holds (sticky). A system program root runs or trusts on
// the user's behalf is taken only so.
bool onlyRootCanChangeProgram(const std::string& hostPath);

// Makes the calling process not dumpable for the rest of its life: no other
// process of the user may attach to it, read or write its memory through
// /proc or copy its descriptors; only a process with CAP_SYS_PTRACE can.
// A program it starts with execve is dumpable again. Called first thing in
// main by every program that can start the privileged helper.
void keepOtherProcessesOut();

// The identity of the calling process.
ProcessIdentity currentProcess();

// Whether that very process still exists (a zombie not yet reaped counts).
bool isProcessRunning(const ProcessIdentity& process);

// Whether that very process is stopped (a job stopped with Ctrl-Z or a
// signal, or held by its tracer): it does nothing until it is continued.
// Nothing when it is gone or cannot be read.
std::optional<bool> isProcessStopped(const ProcessIdentity& process);

// Sends the signal to that very process, never to a later holder of its pid.
// Answers whether the signal was delivered.
bool signalProcess(const ProcessIdentity& process, int signal);

// Tests: read the table from another folder laid out like /proc (empty: /proc).
void setProcFolderForTesting(std::string folder);
// The folder the table is read from.
std::string procFolder();

}  // namespace platform
