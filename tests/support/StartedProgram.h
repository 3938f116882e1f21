#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A program a test starts and ends however the test ends. It runs in a
// process group of its own with its standard output and errors together in a
// file; report() gives its exit status and that output, for failure messages,
// and the destructor prints the report when the test has failed. The
// destructor (or end()) terminates the group, waits, and kills what is left,
// and so every program it started in turn, in any group or session (they
// inherit a mark of it in their environment).
class StartedProgram {
public:
    explicit StartedProgram(std::string name);
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    // Starts it with this process's environment changed by `set` (an empty
    // value sets an empty variable) and without the variables in `unset`.
    // Answers false when it could not be started (the reason is in report()).
    bool start(const std::string& executable, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& set = {}, const std::vector<std::string>& unset = {});

    pid_t pid() const { return m_pid; }
    // True while it has not ended (reaps it once it has).
    bool running();
    // Waits up to `seconds` for it to end; answers whether it did.
    bool waitForEnd(double seconds);
    // Sends a signal to the program itself (not its group).
    void signal(int signo);
    // The exit code once it ended by itself; nothing while it runs or when a
    // signal ended it.
    std::optional<int> exitCode();
    // SIGTERM to its group, up to `graceSeconds` to end, then SIGKILL; then
    // the same for what it started elsewhere.
    void end(double graceSeconds = 20);

    // "<name> (pid N): <status>" and everything it wrote.
    std::string report();

private:
    std::string m_name;
    std::string m_outputPath;
    pid_t m_pid = -1;
    bool m_reaped = false;
    int m_status = 0;
    std::string m_startError;
    std::pair<std::string, std::string> m_mark;
};

// Checks `condition` every 20 ms for up to `seconds`; answers whether it held.
bool waitForCondition(const std::function<bool()>& condition, double seconds);

// The host path of the program a process runs ("" when unknown). A program
// of this user that keeps other processes out (not dumpable) shows it to
// root alone: its command line's first word stands for it.
std::string programOfProcess(pid_t pid);

// The processes whose executable lies inside `folder` (host path), such as
// the programs a started program started in turn from a test's copy.
std::vector<pid_t> processesRunningFrom(const std::string& folder);
// Terminates them, waits up to `graceSeconds`, and kills what is left.
void endProcessesRunningFrom(const std::string& folder, double graceSeconds = 20);
