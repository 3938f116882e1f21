/*
 * Prepares and starts one removal script, then reports its result and end. `make` picks the start
 * behaviour once from the script's admin flag. `start` routes admin scripts to typed root steps
 * and every other script through a private temporary folder holding the arguments, the text and,
 * when confined, a wrapper around the confinement. Each invocation hands its result to `finish`,
 * which fires the completion once on the main queue, and its end to `cleanUp`, which removes the
 * folder and then tells the listener on the main queue.
 */
#include "removal/BashTask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/FileManagerUtils.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Process.h"
#include "platform/Root.h"
#include "removal/AppleScriptsManager2.h"
#include "removal/BashSudoLauncher.h"
#include "removal/BashTaskAppleScriptStart.h"
#include "removal/BashTaskFactory.h"
#include "removal/BashTaskSudoShellStart.h"
#include "removal/RootConfinement.h"
#include "removal/ShellPathUtil.h"

namespace {

// The task starter runs "script.sh" without arguments: this preamble takes
// them, NUL-separated, from the file beside it.
constexpr std::string_view kArgumentsPreamble =
    "brisqo_task_arguments=()\n"
    "mapfile -d '' -t brisqo_task_arguments < \"${BASH_SOURCE[0]%/*}/arguments\" || exit 126\n"
    "set -- \"${brisqo_task_arguments[@]}\"\n"
    "unset brisqo_task_arguments\n";

// O_EXCL fails if anything already exists at the path and O_NOFOLLOW refuses a symbolic link, so
// the file is always newly made, with mode 0600 for the owner only.
platform::Result<void> writeNewFile(const std::string& hostPath, std::string_view data) {
    int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return platform::Error::posix(errno, hostPath);
    // Short writes loop until every byte is written; EINTR retries, and any other error closes the
    // descriptor and returns errno with the path.
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return platform::Error::posix(err, hostPath);
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    // A failing close is reported too, since it can mean the data did not reach the file.
    if (::close(fd) != 0) return platform::Error::posix(errno, hostPath);
    return {};
}

// What the confinement is told of the root: the tree, or at the machine's
// own root "/" with the folders of a Mac's layout that the script may change.
std::vector<std::string> confinedRoot() {
    // Under a virtual root this is the single root folder; otherwise each writable place is
    // preceded by kWritableOption and "/" comes last, e.g. places A and B give [option, A, option,
    // B, "/"].
    if (platform::hasVirtualRoot()) return {platform::rootFolder()};
    std::vector<std::string> words;
    for (const std::string& place : machineRootWritablePlaces()) words.insert(words.end(), {std::string(kWritableOption), place});
    words.emplace_back("/");
    return words;
}

// Runs "body.sh" inside the confinement, as root or as the user.
std::string confinedRunLine(const std::string& confinement) {
    std::string root;
    // Each word is shell-quoted and followed by a space, so `root` ends with the space that
    // separates it from the body path.
    for (const std::string& word : confinedRoot()) root += ShellPathUtil::shelledPath(word) + " ";
    auto words = [&](bool asRoot) {
        std::string line;
        for (const auto& w : confinementCommand(asRoot)) line += w + " ";
        return line + ShellPathUtil::shelledPath(confinement) + " " + std::string(kConfineOption) + " " + root +
               "\"${BASH_SOURCE[0]%/*}/body.sh\" \"$@\"\n";
    };
    // The shell checks EUID when the script runs and picks the root or user confinement command;
    // exec replaces the shell, so the task's exit status is the confinement's, and "$@" passes on
    // the arguments the preamble restored.
    return "if [ \"$EUID\" -eq 0 ]; then\n    exec " + words(true) + "fi\nexec " + words(false);
}

// Tries the confinement with an empty script first: where the machine
// refuses the namespace, the task is not run at all.
std::optional<platform::Error> confinementRefused(const std::string& folder, const std::string& confinement) {
    // Made with writeNewFile, so the probe fails if "probe.sh" already exists in the folder.
    const std::string probe = platform::toPhysical(platform::appendPathComponent(folder, "probe.sh"));
    if (auto r = writeNewFile(probe, "exit 0\n"); !r) return r.error();
    platform::ProcessRequest request;
    // Same argument order as confinedRunLine: the command, the confinement, kConfineOption, the
    // root words, then the script, chosen by the program's own effective user.
    std::vector<std::string> command = confinementCommand(::geteuid() == 0);
    request.program = command.front();
    request.arguments.assign(command.begin() + 1, command.end());
    request.arguments.push_back(confinement);
    request.arguments.emplace_back(kConfineOption);
    for (const std::string& word : confinedRoot()) request.arguments.push_back(word);
    request.arguments.push_back(probe);
    request.environment = platform::scriptEnvironment();
    platform::Result<platform::ProcessOutcome> outcome = platform::runProcess(request);
    ::unlink(probe.c_str());
    // Only exit status 0 counts as accepted; a nonzero exit reports the process's standard error,
    // and a failure to run reports the launch error's message, both under
    // kConfinementFailedStatus.
    if (outcome && outcome->exitStatus == 0) return std::nullopt;
    return platform::Error{std::string(kBashTaskErrorDomain), kConfinementFailedStatus,
                           outcome ? outcome->standardError : outcome.error().message, nullptr};
}

}  // namespace

std::shared_ptr<BashTask> BashTask::make(const BashTaskFactory& factory) {
    std::shared_ptr<BashTask> task(new BashTask());
    task->m_script = factory.bashScript;
    task->m_appleScriptDelegate = factory.delegate;
    task->m_completion = factory.completion;
    task->m_timeout = factory.timeout;
    // A task without a script still gets the AppleScript behaviour, but start() finishes such a
    // task before ever using it.
    if (task->m_script && task->m_script->requireAdminPrivileges())
        task->m_behaviour = std::make_shared<BashTaskSudoShellStart>();
    else
        task->m_behaviour = std::make_shared<BashTaskAppleScriptStart>();
    return task;
}

bool BashTask::isStarted() const {
    std::lock_guard lock(m_mutex);
    return m_isStarted;
}

std::optional<std::string> BashTask::shellScriptFolder() const {
    std::lock_guard lock(m_mutex);
    return m_shellScriptFolder;
}

void BashTask::start(const std::shared_ptr<BashTaskListener>& listener) {
    {
        std::lock_guard lock(m_mutex);
        // A second start does nothing; the listener is kept as a weak reference under the mutex.
        if (m_isStarted) return;
        m_isStarted = true;
        m_listener = listener;
    }
    auto self = shared_from_this();
    if (listener) listener->bashTaskDidStart(self);
    // With no script the listener still sees didStart followed by didFinish, with an empty result
    // in between.
    if (!m_script) {
        finish({});
        cleanUp();
        return;
    }
    if (m_script->requireAdminPrivileges()) {
        // Root gets typed requests only: no folder, no text.
        m_script->buildRootStepsWithCompletion([self](std::vector<RootStep> steps) {
            // The steps are run on the main queue; capturing `self` keeps the task alive until
            // then.
            platform::mainQueue().async([self, steps = std::move(steps)]() mutable { self->runRootSteps(std::move(steps)); });
        });
        return;
    }
    m_script->buildScriptWithCompletion([self](BashScriptText text) { self->scriptBuilt(std::move(text)); });
}

void BashTask::runRootSteps(std::vector<RootStep> steps) {
    BashTaskStartInvocation invocation;
    invocation.parameters.useAdminPrivileges = true;
    invocation.parameters.rootSteps = std::move(steps);
    startInvocation(std::move(invocation));
}

void BashTask::startInvocation(BashTaskStartInvocation invocation) {
    // Both paths get the timeout and delegate here; the delegate is a weak reference and may be
    // null.
    invocation.timeout = m_timeout;
    invocation.delegate = m_appleScriptDelegate.lock();
    auto self = shared_from_this();
    // Both handlers hold `self`, so the task lives until the behaviour has delivered its result
    // and its end.
    invocation.resultHandler = [self](BashTaskExecutionResult result) { self->finish(std::move(result)); };
    invocation.executionCompletion = [self] { self->cleanUp(); };
    m_behaviour->start(std::move(invocation));
}

void BashTask::scriptBuilt(BashScriptText text) {
    // The fail helper reports a single error and cleans up; it can be used before the folder is
    // recorded, and then cleanUp removes nothing.
    const std::string folder = getTempFilePathWithExt(std::nullopt);
    auto fail = [this](platform::Error error) {
        BashTaskExecutionResult result;
        result.errors = std::vector<platform::Error>{std::move(error)};
        finish(std::move(result));
        cleanUp();
    };
    if (auto made = platform::createDirectory(folder, true, 0700); !made) return fail(made.error());
    {
        std::lock_guard lock(m_mutex);
        m_shellScriptFolder = folder;
    }
    std::string arguments;
    for (const auto& a : text.arguments) {
        // The arguments file is NUL-separated, so an argument with a NUL byte would split in two;
        // e.g. ["a", "b c"] is written as "a\0b c\0" and mapfile restores exactly two arguments.
        if (a.find('\0') != std::string::npos) return fail(platform::Error::posix(EINVAL, "argument holds a NUL byte"));
        arguments += a;
        arguments += '\0';
    }
    const std::string scriptPath = platform::toPhysical(platform::appendPathComponent(folder, scriptFileName));
    if (auto r = writeNewFile(platform::toPhysical(platform::appendPathComponent(folder, argumentsFileName)), arguments); !r)
        return fail(r.error());
    std::string scriptText = std::string(kArgumentsPreamble) + text.text + "\n";
    // A knowledge-base script names macOS paths literally: confined to the
    // tree, and run as root (the program itself run by root) confined at
    // the machine's own root too. The user's own scripts at the machine's
    // root act with the user's own rights.
    const bool confine = m_script->confineToRoot() && (platform::hasVirtualRoot() || ::geteuid() == 0);
    if (confine) {
        // The starter runs "script.sh"; it hands the text over to the
        // confinement (the privileged helper's program, with the program's
        // own rights),
        // which runs it as "body.sh" inside the namespace.
        const std::string confinement = BashSudoLauncher::helperProgram();
        const std::string body = platform::toPhysical(platform::appendPathComponent(folder, "body.sh"));
        // "body.sh" holds only the text; the preamble stays in "script.sh", which restores the
        // arguments and forwards them as "$@".
        if (auto r = writeNewFile(body, text.text + "\n"); !r) return fail(r.error());
        // The probe runs before "script.sh" is written, so a refusing machine fails the task with
        // the probe's error and nothing runs.
        if (auto refused = confinementRefused(folder, confinement)) return fail(*refused);
        scriptText = std::string(kArgumentsPreamble) + confinedRunLine(confinement);
    }
    if (auto r = writeNewFile(scriptPath, scriptText); !r) return fail(r.error());
    auto self = shared_from_this();
    // runScript runs on the main queue; the text is moved along but not used there.
    platform::mainQueue().async([self, scriptPath, text = std::move(text)]() mutable {
        self->runScript(scriptPath, std::move(text));
    });
}

void BashTask::runScript(const std::string& scriptPath, BashScriptText) {
    BashTaskStartInvocation invocation;
    invocation.parameters.scriptPath = scriptPath;
    // The output file is set only when the folder was recorded.
    invocation.parameters.useAdminPrivileges = m_script->requireAdminPrivileges();
    if (auto folder = shellScriptFolder())
        invocation.parameters.outputPath = platform::toPhysical(platform::appendPathComponent(*folder, outputFileName));
    startInvocation(std::move(invocation));
}

void BashTask::finish(BashTaskExecutionResult result) {
    auto self = shared_from_this();
    platform::mainQueue().async([self, result = std::move(result)]() mutable {
        std::function<void(BashTaskExecutionResult)> completion;
        {
            std::lock_guard lock(self->m_mutex);
            // The completion is taken out and cleared under the lock, so it runs at most once even
            // if finish is called again, and it runs outside the lock.
            completion = std::move(self->m_completion);
            self->m_completion = nullptr;
        }
        if (completion) completion(std::move(result));
    });
}

void BashTask::cleanUp() {
    // The folder is removed on the calling thread, ignoring errors, and the recorded path is left
    // as it was; the listener hears of the end later, on the main queue.
    std::optional<std::string> folder = shellScriptFolder();
    if (folder) (void)platform::removeItem(*folder);
    auto self = shared_from_this();
    platform::mainQueue().async([self] {
        std::shared_ptr<BashTaskListener> listener;
        {
            std::lock_guard lock(self->m_mutex);
            listener = self->m_listener.lock();
        }
        if (listener) listener->bashTaskDidFinish(self);
    });
}
