/*
 * Runs a task's script as the user through the shared AppleScripts manager and watches it until it
 * ends. start() keeps the invocation's time-out, output path and both completions, and answered()
 * records the process the starter reports and starts polling on the main queue. poll() repeats
 * every kPollInterval until processHasFinished() says the process is gone. It reports a time-out
 * once if one elapses first. At the end it gathers the output's error records and the exit status.
 * The result handler runs at most once through finish(), and the execution completion runs after
 * the final result.
 */
#include "removal/BashTaskAppleScriptStart.h"

#include <charconv>

#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "removal/AppleScriptsManager2.h"
#include "removal/BSDProcess.h"

void BashTaskAppleScriptStart::start(BashTaskStartInvocation invocation) {
    m_timeout = invocation.timeout;
    m_outputPath = invocation.parameters.outputPath;
    m_resultHandler = std::move(invocation.resultHandler);
    m_executionCompletion = std::move(invocation.executionCompletion);
    auto self = shared_from_this();
    AppleScriptsManager2::shared().executeShellScript(
        invocation.parameters, invocation.delegate,
        [self](bool started, std::optional<std::string> result) { self->answered(started, std::move(result)); });
}

void BashTaskAppleScriptStart::answered(bool started, std::optional<std::string> result) {
    // The time-out counts from the starter's answer, not from start().
    if (m_timeout) m_timeoutStartDate = platform::now();
    if (started && result) {
        int32_t pid = 0;
        // The answer must be a whole positive decimal pid: "123" is taken, while "123\n", "-5" or
        // "0" leave m_taskProcess empty, so the first poll reports the task as not performed.
        auto [ptr, ec] = std::from_chars(result->data(), result->data() + result->size(), pid);
        if (ec == std::errc() && ptr == result->data() + result->size() && pid > 0) {
            // The starter answers at once, so the process is known by its
            // start time from here on; a pid already gone stays "ended".
            std::optional<uint64_t> startTime = platform::processStartTime(pid);
            m_taskProcess = platform::ProcessIdentity{pid, startTime.value_or(0)};
        }
    }
    auto self = shared_from_this();
    platform::mainQueue().async([self] { self->poll(); });
}

std::optional<int> BashTaskAppleScriptStart::readExitStatus() const {
    if (m_outputPath.empty() || m_outputPath == "/dev/null") return std::nullopt;
    platform::Result<std::string> text = platform::readFile(m_outputPath + ".status", 64);
    if (!text) return std::nullopt;
    int status = 0;
    const std::string& s = *text;
    size_t end = s.find('\n');
    // Only the status file's first line counts: "0\n" gives 0, and "x" gives nothing.
    if (end == std::string::npos) end = s.size();
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + end, status);
    if (ec != std::errc() || ptr != s.data() + end) return std::nullopt;
    return status;
}

std::optional<bool> BashTaskAppleScriptStart::processHasFinished() const {
    if (!m_taskProcess) return true;
    // The starter writes the status once the script has ended, so an
    // unreadable process table cannot hold a task up.
    if (readExitStatus()) return true;
    // A start time of zero, as when it could not be read at the answer, counts as ended rather
    // than matching by pid alone.
    if (m_taskProcess->startTime == 0) return true;
    std::optional<std::vector<BSDProcess::Record>> table = BSDProcess::getProcessList();
    // An unreadable table answers "cannot tell", which poll() treats as still running.
    if (!table) return std::nullopt;
    for (const auto& record : *table)
        if (record == *m_taskProcess) return false;
    return true;
}

void BashTaskAppleScriptStart::poll() {
    std::optional<bool> finished = processHasFinished();
    auto self = shared_from_this();
    // Only a definite true ends polling; false or unknown falls through to the time-out check and
    // the next poll.
    if (finished.value_or(false)) {
        platform::globalBackgroundQueue()->async([self] {
            BashTaskExecutionResult result;
            result.taskPerformed = self->m_taskProcess.has_value();
            result.errors = errorsFromBashTaskOutput(self->m_outputPath);
            // With no known process the task counts as not performed and exitStatus stays empty.
            if (result.taskPerformed) result.exitStatus = self->readExitStatus();
            self->finish(std::move(result));
            // The completion holds its task, which holds this start: drop it
            // once called so neither keeps the other alive.
            auto completion = std::move(self->m_executionCompletion);
            self->m_executionCompletion = nullptr;
            if (completion) completion();
        });
        return;
    }
    if (m_timeout && m_timeoutStartDate &&
        std::chrono::duration<double>(platform::now() - *m_timeoutStartDate).count() > *m_timeout) {
        // Clearing the start date reports the time-out once. Polling goes on, so the execution
        // completion still waits for the process to end, and the later final result finds the
        // handler already gone.
        m_timeoutStartDate.reset();
        BashTaskExecutionResult result;
        result.taskPerformed = m_taskProcess.has_value();
        result.timedOut = true;
        finish(std::move(result));
    }
    platform::mainQueue().after(kPollInterval, [self] { self->poll(); });
}

void BashTaskAppleScriptStart::finish(BashTaskExecutionResult result) {
    auto self = shared_from_this();
    platform::mainQueue().async([self, result = std::move(result)]() mutable {
        // Moving the handler out makes any later outcome find nothing to call.
        auto handler = std::move(self->m_resultHandler);
        self->m_resultHandler = nullptr;
        if (handler) handler(std::move(result));
    });
}
