#include "removal/BashSudoLauncher.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "foundation/AppNotification.h"
#include "foundation/Consts.h"
#include "platform/ChildProcess.h"
#include "platform/FileManager.h"
#include "platform/ProcessTable.h"
#include "platform/Root.h"
#include "platform/SystemLog.h"
#include "removal/BashTaskFactory.h"
#include "removal/RootHelperProtocol.h"
#include "strings/AppleScriptsManager2Localizable.h"

namespace {

std::mutex g_settingsMutex;
std::vector<std::string> g_launcherCommand;
std::string g_helperProgram;
std::optional<std::chrono::milliseconds> g_replyPauseBoundForTesting;

// The error domain of a helper start the launcher refused itself.
constexpr const char* kLauncherErrorDomain = "com.quorvel.brisqo.privileges";

void report(const std::function<void(BashTaskExecutionResult)>& completion, BashTaskExecutionResult result) {
    if (!completion) return;
    platform::mainQueue().async([completion, result = std::move(result)] { completion(result); });
}

}  // namespace

void BashSudoLauncher::setLauncherCommand(std::vector<std::string> command) {
    std::lock_guard lock(g_settingsMutex);
    g_launcherCommand = std::move(command);
}

void BashSudoLauncher::setHelperProgram(std::string hostPath) {
    std::lock_guard lock(g_settingsMutex);
    g_helperProgram = std::move(hostPath);
}

std::vector<std::string> BashSudoLauncher::launcherCommand() {
    std::lock_guard lock(g_settingsMutex);
    if (!g_launcherCommand.empty()) return g_launcherCommand;
    return {kSystemLauncher};
}

void BashSudoLauncher::setReplyPauseBoundForTesting(std::optional<std::chrono::milliseconds> bound) {
    std::lock_guard lock(g_settingsMutex);
    g_replyPauseBoundForTesting = bound;
}

namespace {

std::chrono::milliseconds replyPauseBound() {
    std::lock_guard lock(g_settingsMutex);
    return g_replyPauseBoundForTesting.value_or(BashSudoLauncher::kReplyPauseBound);
}

// The reason a session ended out of step, told in the system log too.
platform::Error outOfStep(int code, std::string why) {
    platform::systemLog(why);
    return platform::Error{kLauncherErrorDomain, code, std::move(why), nullptr};
}

}  // namespace

std::string BashSudoLauncher::helperProgram() {
    {
        std::lock_guard lock(g_settingsMutex);
        if (!g_helperProgram.empty()) return g_helperProgram;
    }
    return platform::mainBundleFolder() + "/Contents/Helpers/brisqo-root-helper";
}

BashSudoLauncher::BashSudoLauncher()
    : m_queue(platform::DispatchQueue::createSerial("com.quorvel.MultiscriptConversationManager")) {}

std::shared_ptr<BashSudoLauncher> BashSudoLauncher::make() {
    std::shared_ptr<BashSudoLauncher> launcher(new BashSudoLauncher());
    std::weak_ptr<BashSudoLauncher> weak = launcher;
    launcher->m_terminateObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(kApplicationWillTerminateNotificationName), [weak](const platform::Notification&) {
            if (auto self = weak.lock()) self->terminate();
        });
    return launcher;
}

BashSudoLauncher::~BashSudoLauncher() {
    std::lock_guard lock(m_channelMutex);
    if (m_channel >= 0) {
        ::shutdown(m_channel, SHUT_RDWR);
        ::close(m_channel);
    }
}

void BashSudoLauncher::execute(BashTaskStartInvocation invocation) {
    Task task;
    task.steps = std::move(invocation.parameters.rootSteps);
    task.completion = [resultHandler = std::move(invocation.resultHandler),
                       executionCompletion = std::move(invocation.executionCompletion)](BashTaskExecutionResult result) {
        if (resultHandler) resultHandler(std::move(result));
        if (executionCompletion) executionCompletion();
    };
    auto self = shared_from_this();
    m_queue->async([self, task = std::move(task)]() mutable {
        self->m_executionQueue.push_back(std::move(task));
        self->runNextTask();
    });
}

std::shared_ptr<void> BashSudoLauncher::holdForRun() {
    auto self = shared_from_this();
    m_queue->async([self] { ++self->m_runHolds; });
    return std::shared_ptr<void>(nullptr, [self](void*) {
        self->m_queue->async([self] {
            if (self->m_runHolds > 0) --self->m_runHolds;
            self->endHelperIfIdle();
        });
    });
}

void BashSudoLauncher::endHelperIfIdle() {
    if (m_currentTask || !m_executionQueue.empty() || m_runHolds > 0 || !m_started) return;
    // The helper reads the end of its input and exits; the next root task
    // starts a new one, with a new prompt.
    m_started = false;
    std::lock_guard lock(m_channelMutex);
    if (m_channel >= 0) {
        ::shutdown(m_channel, SHUT_WR);
        ::close(m_channel);
    }
    m_channel = -1;
}

void BashSudoLauncher::runNextTask() {
    if (m_currentTask || m_executionQueue.empty()) return;
    m_currentTask = std::move(m_executionQueue.front());
    m_executionQueue.pop_front();
    if (m_terminated) return finishCurrentTask(false, std::nullopt);
    // A task without a privileged form is not performed.
    if (m_currentTask->steps.empty()) return finishCurrentTask(false, std::nullopt);
    runNextStep();
}

void BashSudoLauncher::runNextStep() {
    if (!m_currentTask) return;
    if (m_currentTask->next >= m_currentTask->steps.size())
        return finishCurrentTask(true, m_currentTask->lastStatus);
    if (m_terminated) return finishCurrentTask(false, std::nullopt);
    RootStep& step = m_currentTask->steps[m_currentTask->next++];
    if (!step.request) {
        // The user's own script, run as the user in its turn.
        std::weak_ptr<BashSudoLauncher> weak = weak_from_this();
        std::shared_ptr<platform::DispatchQueue> queue = m_queue;
        BashTaskFactory factory(step.userScript);
        factory.completion = [weak, queue](BashTaskExecutionResult result) {
            const int status = result.taskPerformed && result.exitStatus ? *result.exitStatus : 126;
            queue->async([weak, status] {
                if (auto self = weak.lock()) self->stepFinished(status);
            });
        };
        platform::mainQueue().async([factory] { factory.start(); });
        return;
    }
    if (!m_started) {
        m_started = true;
        if (auto started = startDaemon(); !started) {
            m_startError = started.error();
            return onDaemonFinished(m_generation);
        }
    }
    RootHelperProtocol::Request request = *step.request;
    request.id = m_currentRequest = m_nextRequest++;
    bool sent = false;
    {
        std::lock_guard lock(m_channelMutex);
        sent = m_channel >= 0 && RootHelperProtocol::writeMessage(m_channel, RootHelperProtocol::encode(request));
    }
    // A helper that has gone is seen by the reader, which reports everything.
    if (!sent) {
        std::lock_guard lock(m_channelMutex);
        if (m_channel >= 0) ::shutdown(m_channel, SHUT_RDWR);
    }
}

void BashSudoLauncher::stepFinished(int status) {
    if (!m_currentTask) return;
    m_currentTask->lastStatus = status;
    runNextStep();
}

platform::Result<void> BashSudoLauncher::startDaemon() {
    // Not dumpable before the channel exists, and never again: no other
    // process of the user may copy the program's end of it (pidfd_getfd,
    // ptrace). The programs are so from the start of main; this covers any
    // other host of the launcher.
    platform::keepOtherProcessesOut();
    // A tracer attached before that keeps its hold: root does nothing for a
    // program being traced.
    const std::optional<pid_t> tracer = platform::processTracer(::getpid());
    if (!tracer || *tracer != 0) {
        platform::Error error{kLauncherErrorDomain, EPERM,
                              tracer ? "the administrator helper was not started: this program is being traced by "
                                       "process " + std::to_string(*tracer)
                                     : "the administrator helper was not started: whether this program is being "
                                       "traced cannot be read",
                              nullptr};
        platform::systemLog(error.message);
        return error;
    }
    const std::vector<std::string> launcher = launcherCommand();
    // The system's own launcher, by its place, never one found on PATH: a
    // program of the user's put first there would sit between the program
    // and root. And only as root installed it: a launcher someone else may
    // change or replace could do the same.
    if (launcher.front() == kSystemLauncher && !platform::onlyRootCanChangeProgram(kSystemLauncher)) {
        struct stat st {};
        const bool missing = ::stat(kSystemLauncher, &st) != 0;
        platform::Error error{kLauncherErrorDomain, missing ? ENOENT : EPERM,
                              std::string("the administrator helper was not started: ") +
                                  (missing ? std::string(kSystemLauncher) + " (polkit's pkexec) is not installed"
                                           : std::string(kSystemLauncher) +
                                                 " can be changed or replaced by a user other than root"),
                              nullptr};
        platform::systemLog(error.message);
        return error;
    }
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return platform::Error::posix(errno, "the administrator helper's channel");
    const uint64_t generation = ++m_generation;

    platform::ChildSpawn spawn;
    spawn.arguments = launcher;
    const bool standIn = spawn.arguments.front() != kSystemLauncher;
    spawn.arguments.push_back(helperProgram());
    spawn.arguments.push_back("--parent");
    spawn.arguments.push_back(std::to_string(::getpid()));
    spawn.searchPath = false;
    spawn.environment = platform::environmentWith(
        {{kPromptVariable, AppleScriptsManager2Localizable::makeChangesPromptWithAppName(Consts::GetInstance().getAppName())}});
    // The helper's standard input and output are its end of the channel.
    spawn.descriptors = {platform::ChildDescriptor::copy(pair[1], STDIN_FILENO),
                         platform::ChildDescriptor::copy(pair[1], STDOUT_FILENO)};
    // Started from this queue, whose thread lives as long as the launcher:
    // the helper's parent-death signal follows the starting thread.
    platform::Result<pid_t> started = platform::spawnChild(spawn);
    ::close(pair[1]);
    if (!started) {
        ::close(pair[0]);
        return started.error();
    }
    const pid_t pid = *started;
    RootHelperProtocol::Hello hello;
    hello.root = platform::rootFolder();
    if (standIn)
        if (const char* log = std::getenv("BRISQO_SHIM_LOG")) hello.shimLog = log;
    // A refused prompt closes the helper's end before it reads, perhaps
    // before this write: the hello then simply goes nowhere (a failed write,
    // never a signal) and the reader reports the end.
    (void)RootHelperProtocol::writeMessage(pair[0], RootHelperProtocol::encode(hello));
    int readerFd = ::fcntl(pair[0], F_DUPFD_CLOEXEC, 0);
    {
        std::lock_guard lock(m_channelMutex);
        m_channel = pair[0];
    }
    std::weak_ptr<BashSudoLauncher> weak = weak_from_this();
    std::shared_ptr<platform::DispatchQueue> queue = m_queue;
    std::thread([weak, queue, readerFd, pid, generation] {
        std::string message;
        // A reply out of step answers no request, and the stream can no
        // longer be trusted to be in step: the session ends with it.
        std::optional<platform::Error> broken;
        while (readerFd >= 0) {
            using ReadStatus = RootHelperProtocol::ReadStatus;
            const ReadStatus read = RootHelperProtocol::readMessage(readerFd, message, nullptr, replyPauseBound());
            if (read == ReadStatus::End || read == ReadStatus::Failed) break;
            if (read == ReadStatus::TooLarge) {
                // Never drained: the helper may not send what it announced.
                broken = outOfStep(EPROTO, "the administrator helper sent a reply too large to read; its session was "
                                           "ended");
                break;
            }
            // Ended, or closed its end: what waits hears now, not once the
            // process has gone (one that closed its end may stay for ever).
            if (read == ReadStatus::Cut) {
                broken = outOfStep(EPROTO, "the administrator helper ended in the middle of its reply; its session "
                                           "was ended");
                break;
            }
            if (read == ReadStatus::Stalled) {
                broken = outOfStep(ETIMEDOUT, "the administrator helper stopped sending in the middle of its reply; "
                                              "its session was ended");
                break;
            }
            std::optional<RootHelperProtocol::Reply> reply = RootHelperProtocol::decodeReply(message);
            if (!reply) {
                broken = outOfStep(EPROTO, "the administrator helper sent a reply that cannot be read; its session "
                                           "was ended");
                break;
            }
            // Every privileged request, where the user can read it: each line
            // with its names as the helper had them, escaped here alone.
            for (const std::string& line : reply->log) platform::systemLog("brisqo-root-helper: " + line);
            // Request 0 is never sent: the helper answers so a request it
            // could not read, which nothing else would ever answer.
            if (reply->id == 0) {
                broken = outOfStep(EPROTO, "the administrator helper could not read a request; its session was "
                                           "ended");
                break;
            }
            // A reply to another request than the one waiting is seen
            // where the requests are known (replyArrived).
            queue->async([weak, generation, reply = *reply] {
                if (auto self = weak.lock()) self->replyArrived(generation, reply.id, reply.performed, reply.status);
            });
        }
        if (readerFd >= 0) {
            // The helper reads the end of its input: it finishes the request
            // in progress and exits.
            ::shutdown(readerFd, SHUT_RDWR);
            ::close(readerFd);
        }
        // What waited on a broken session hears at once, not only once the
        // helper has gone (the program cannot make root's process end).
        if (broken)
            queue->async([weak, generation, broken] {
                if (auto self = weak.lock()) self->onDaemonFinished(generation, broken);
            });
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        queue->async([weak, generation] {
            if (auto self = weak.lock()) self->onDaemonFinished(generation);
        });
    }).detach();
    return {};
}

void BashSudoLauncher::replyArrived(uint64_t generation, uint64_t id, bool performed, int status) {
    if (generation != m_generation || !m_started) return;
    // One request at a time waits for its reply: any other reply (a request
    // never sent, one answered already, one while none waits) is out of step,
    // and ends the session as an unreadable one does.
    if (!m_currentTask || id != m_currentRequest) {
        const platform::Error why =
            outOfStep(EPROTO, "the administrator helper answered request " + std::to_string(id) +
                                  ", which was not waiting for an answer; its session was ended");
        {
            // The helper and the reader read the end of the channel.
            std::lock_guard lock(m_channelMutex);
            if (m_channel >= 0) ::shutdown(m_channel, SHUT_RDWR);
        }
        return onDaemonFinished(generation, why);
    }
    m_currentRequest = 0;
    // A refused request is a failed step, as a failing command was; the
    // task goes on with its next step.
    stepFinished(performed ? status : 1);
}

void BashSudoLauncher::finishCurrentTask(bool success, std::optional<int> status,
                                         std::optional<std::vector<platform::Error>> errors) {
    std::optional<Task> task = std::move(m_currentTask);
    m_currentTask.reset();
    m_currentRequest = 0;
    if (task) {
        BashTaskExecutionResult result;
        result.taskPerformed = success;
        result.exitStatus = status;
        result.errors = std::move(errors);
        report(task->completion, std::move(result));
    }
    auto self = shared_from_this();
    m_queue->async([self] {
        self->runNextTask();
        self->endHelperIfIdle();
    });
}

void BashSudoLauncher::onDaemonFinished(uint64_t generation, std::optional<platform::Error> why) {
    if (generation != m_generation || !m_started) return;
    {
        std::lock_guard lock(m_channelMutex);
        if (m_channel >= 0) ::close(m_channel);
        m_channel = -1;
    }
    m_started = false;
    // Why the helper did not start, when the launcher itself refused, or why
    // its session was ended.
    if (!why) why = std::move(m_startError);
    m_startError.reset();
    BashTaskExecutionResult notPerformed;
    if (why) notPerformed.errors = std::vector<platform::Error>{*why};
    while (!m_executionQueue.empty()) {
        report(m_executionQueue.front().completion, notPerformed);
        m_executionQueue.pop_front();
    }
    finishCurrentTask(false, std::nullopt, notPerformed.errors);
}

void BashSudoLauncher::terminate() {
    auto self = shared_from_this();
    m_queue->async([self] { self->m_terminated = true; });
    std::lock_guard lock(m_channelMutex);
    if (m_channel >= 0) ::shutdown(m_channel, SHUT_WR);
}
