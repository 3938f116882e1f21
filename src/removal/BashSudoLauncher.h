#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/NotificationCenter.h"
#include "removal/BashTask.h"

// Runs the root tasks of the run, one at a time in order, through the
// program's privileged helper (tools/root-helper). A task is a list of steps:
// typed requests (RootHelperProtocol.h), each answered before the next is
// sent, and scripts that need no rights, which the user runs himself in
// their turn. The helper is started through the launcher command (pkexec),
// which asks for the password, for the first root task of a removal run and
// ends with that run: once the run has let go of its hold (holdForRun) and
// no root task waits, the program closes its end and the helper exits; a
// root task outside any run ends it as soon as the queue is empty. A later
// run asks for the password again. From the first helper on (the programs:
// from the start of main) the program is not dumpable, so that no other
// process of the user can copy its end of the channel, and no helper is
// started while the program is being traced. A refused prompt, a helper
// that ends, or a reply out of step reports every waiting task and then the
// current one as not performed, with the reason where there is one; the next
// root task starts the helper again, with a new prompt. A reply out of step
// ends the helper's session at once: one that cannot be read, one whose
// length is over the protocol's bound (nothing more of it is read), the
// answer to a request the helper could not read (request 0), one to a
// request that is not waiting for an answer, and one the helper ends in the
// middle of or, once begun, stops sending for kReplyPauseBound. At the
// application's end the program closes its end: the helper finishes the
// request in progress and exits.
class BashSudoLauncher : public std::enable_shared_from_this<BashSudoLauncher> {
public:
    static std::shared_ptr<BashSudoLauncher> make();
    ~BashSudoLauncher();

    struct Task {
        std::vector<RootStep> steps;
        size_t next = 0;
        int lastStatus = 0;
        std::function<void(BashTaskExecutionResult)> completion;
    };

    void execute(BashTaskStartInvocation invocation);
    // Keeps the helper of a removal run up from its first root task until
    // the returned hold is released (at the run's end).
    std::shared_ptr<void> holdForRun();
    // Closes the program's end of the channel; nothing when no helper runs.
    void terminate();
    bool started() const { return m_started.load(); }

    // The launcher command and the helper program: the system's pkexec at
    // its own place (never looked up on PATH, and used only while nobody but
    // root can change it), whatever the environment says, unless the
    // program sets another (only the test programs do, with a stand-in,
    // named by an absolute path), and the helper inside the program's
    // bundle. A launcher other than pkexec also hands the shims' log file to
    // the helper.
    static constexpr const char* kSystemLauncher = "/usr/bin/pkexec";
    static void setLauncherCommand(std::vector<std::string> command);
    static void setHelperProgram(std::string hostPath);
    static std::vector<std::string> launcherCommand();
    static std::string helperProgram();
    // The environment variable that carries the prompt text to the launcher.
    static constexpr const char* kPromptVariable = "BRISQO_LAUNCHER_PROMPT";

    // The longest pause inside one reply, once its first byte has come. A
    // working helper has its whole reply in hand before it writes the first
    // byte, and the program reads it as it comes, so the pause is a moment's;
    // between replies (a request's work: a long removal, a slow script) the
    // helper sends nothing, and there is no bound.
    static constexpr std::chrono::seconds kReplyPauseBound{30};
    // Tests: another bound instead (nothing: kReplyPauseBound again).
    static void setReplyPauseBoundForTesting(std::optional<std::chrono::milliseconds> bound);

private:
    BashSudoLauncher();
    void runNextTask();
    void runNextStep();
    void endHelperIfIdle();
    platform::Result<void> startDaemon();
    void finishCurrentTask(bool success, std::optional<int> status,
                           std::optional<std::vector<platform::Error>> errors = std::nullopt);
    // The helper has gone, or its session was ended for `why`: every
    // waiting task, and then the current one, is reported not performed.
    void onDaemonFinished(uint64_t generation, std::optional<platform::Error> why = std::nullopt);
    void replyArrived(uint64_t generation, uint64_t id, bool performed, int status);
    void stepFinished(int status);

    std::shared_ptr<platform::DispatchQueue> m_queue;
    // Changed only on m_queue.
    std::deque<Task> m_executionQueue;
    std::optional<Task> m_currentTask;
    uint64_t m_currentRequest = 0;
    uint64_t m_nextRequest = 1;
    uint64_t m_generation = 0;
    // Why the last start failed, for the tasks it fails.
    std::optional<platform::Error> m_startError;
    std::atomic<bool> m_started{false};
    bool m_terminated = false;
    int m_runHolds = 0;
    // The program's end of the channel; guarded so terminate() may close it
    // from the main queue.
    std::mutex m_channelMutex;
    int m_channel = -1;
    platform::ObserverToken m_terminateObserver;
};
