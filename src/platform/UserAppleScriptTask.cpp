/*
 * Loads a script's text once, when the task is made. On each executeAction it writes that text to
 * a new file in the temporary folder and runs it with bash on the global background queue. It then
 * deletes the file and hands the trimmed standard output, or an error, to the completion. The task
 * object holds only the script text, copied into each queued job.
 */
#include "platform/UserAppleScriptTask.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Process.h"
#include "platform/Root.h"

namespace platform {

namespace {

// 4 MiB, passed to readFile as the size limit for the script.
constexpr uint64_t kScriptLimit = 4u * 1024 * 1024;

// A new file of the private temporary folder holding the script, or why not.
Result<std::string> writeScriptCopy(const std::string& script) {
    // The counter is shared by all threads, so concurrent runs try different names; O_EXCL with
    // O_NOFOLLOW never opens a file or link that is already there, and a taken name moves on to
    // the next number, up to 100 tries.
    static std::atomic<uint64_t> counter{0};
    const std::string folder = temporaryDirectory();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + "/script-task-" + std::to_string(++counter);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return Error::posix(errno, path);
        }
        size_t done = 0;
        while (done < script.size()) {
            const ssize_t n = ::write(fd, script.data() + done, script.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        const int err = done == script.size() ? 0 : errno ? errno : EIO;
        ::close(fd);
        // A partly written copy is removed, so no truncated script is left behind or run.
        if (err) {
            ::unlink(path.c_str());
            return Error::posix(err, path);
        }
        return path;
    }
    return Error::posix(EEXIST, folder);
}

}  // namespace

Result<std::shared_ptr<UserAppleScriptTask>> UserAppleScriptTask::make(std::string_view path) {
    const std::string host = toPhysical(path);
    struct stat st {};
    // lstat rather than stat: a symbolic link at the path is not a regular file, so the next check
    // refuses it.
    if (host.empty() || ::lstat(host.c_str(), &st) != 0) return Error::posix(host.empty() ? EINVAL : errno, std::string(path));
    if (!S_ISREG(st.st_mode)) return Error::posix(EINVAL, std::string(path));
    Result<std::string> script = readFile(path, kScriptLimit);
    if (!script) return script.error();
    return std::shared_ptr<UserAppleScriptTask>(new UserAppleScriptTask(std::move(*script)));
}

void UserAppleScriptTask::executeAction(std::vector<std::string> arguments,
                                        std::function<void(Result<std::string>)> completion) {
    // The script text is copied into the job, so the task may be released before the job runs.
    globalBackgroundQueue()->async([script = m_script, arguments = std::move(arguments), completion = std::move(completion)] {
        Result<std::string> copy = writeScriptCopy(script);
        if (!copy) {
            if (completion) completion(copy.error());
            return;
        }
        const std::string host = *copy;
        ProcessRequest request;
        request.program = "/bin/bash";
        // After "--" bash takes the file as the script and every later word as its positional
        // parameters, never as options.
        request.arguments.push_back("--");
        request.arguments.push_back(host);
        request.arguments.insert(request.arguments.end(), arguments.begin(), arguments.end());
        request.environment = scriptEnvironment();
        Result<ProcessOutcome> outcome = runProcess(request);
        ::unlink(host.c_str());
        if (!outcome) {
            if (completion) completion(outcome.error());
            return;
        }
        if (outcome->exitStatus != 0) {
            if (completion)
                completion(Error{"NSOSAScriptErrorDomain", outcome->exitStatus, outcome->standardError, nullptr});
            return;
        }
        std::string answer = outcome->standardOutput;
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == ' ')) answer.pop_back();
        if (completion) completion(std::move(answer));
    });
}

}  // namespace platform
