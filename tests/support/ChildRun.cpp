/*
 * Starts a test program with added environment entries, sends its standard error to a temporary
 * file and its standard output to another file or to a pipe, then waits for it and returns its
 * status and both texts. Both public entry points go through run, which differs only in whether it
 * reads a pipe; describe turns the result into a failure message. Each temporary file is read and
 * deleted before run returns.
 */
#include "support/ChildRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "platform/ChildProcess.h"

namespace {

// Each entry is split at its first "=": "A=b=c" gives ("A", "b=c"), and an entry without "=" gives
// an empty value.
std::vector<std::pair<std::string, std::string>> environmentEntries(const std::vector<std::string>& extraEnvironment) {
    std::vector<std::pair<std::string, std::string>> set;
    for (const std::string& entry : extraEnvironment) {
        const size_t eq = entry.find('=');
        set.emplace_back(entry.substr(0, eq), eq == std::string::npos ? std::string() : entry.substr(eq + 1));
    }
    return set;
}

// The whole file is read before it is unlinked, so no capture file outlives the run.
std::string readAndRemove(const char* path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ::unlink(path);
    return text.str();
}

ChildRun run(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<std::string>& extraEnvironment, bool throughPipe) {
    // The templates are filled in place with the real file names, which readAndRemove uses later.
    // O_CLOEXEC keeps these descriptors out of the child except where they are copied onto its
    // standard streams.
    char outTemplate[] = "/tmp/brisqo-child-out-XXXXXX";
    const int outFd = ::mkostemp(outTemplate, O_CLOEXEC);
    char errTemplate[] = "/tmp/brisqo-child-err-XXXXXX";
    const int errFd = ::mkostemp(errTemplate, O_CLOEXEC);
    int pipeFds[2] = {-1, -1};
    // If the pipe cannot be made, both ends are marked -1 and output goes to the file as in
    // runChildProgram.
    if (throughPipe && ::pipe2(pipeFds, O_CLOEXEC) != 0) pipeFds[0] = pipeFds[1] = -1;
    platform::ChildSpawn spawn;
    spawn.arguments.push_back(program);
    spawn.arguments.insert(spawn.arguments.end(), arguments.begin(), arguments.end());
    spawn.environment = platform::environmentWith(environmentEntries(extraEnvironment));
    spawn.descriptors = {platform::ChildDescriptor::copy(pipeFds[1] >= 0 ? pipeFds[1] : outFd, STDOUT_FILENO),
                         platform::ChildDescriptor::copy(errFd, STDERR_FILENO)};
    ChildRun result;
    const platform::Result<pid_t> started = platform::spawnChild(spawn);
    // The parent's write end must be closed, or the read below would never see the end of the
    // output.
    if (pipeFds[1] >= 0) ::close(pipeFds[1]);
    if (started && pipeFds[0] >= 0) {
        // Read as `| cat` does, to the end; once the program has ended, its
        // end may come only as long as nothing else holds the pipe.
        using Clock = std::chrono::steady_clock;
        std::optional<Clock::time_point> endedAt;
        for (;;) {
            // The child is reaped without blocking, and the moment it ends is noted so that a pipe
            // still held open by another process is given up 60 seconds later.
            if (!endedAt && ::waitpid(*started, &result.status, WNOHANG) == *started) endedAt = Clock::now();
            if (endedAt && Clock::now() - *endedAt > std::chrono::seconds(60)) {
                result.outputEnded = false;
                break;
            }
            pollfd p{pipeFds[0], POLLIN, 0};
            // A 100 ms wait keeps waitpid and the timeout checked even when nothing is written.
            if (::poll(&p, 1, 100) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            // Zero bytes is the end of the output; any error other than EINTR also stops the read.
            if (n <= 0) break;
            result.output.append(chunk, size_t(n));
        }
        // The output can end before the program does, so the program is then waited for without a
        // limit, retrying on EINTR.
        if (!endedAt)
            while (::waitpid(*started, &result.status, 0) < 0 && errno == EINTR) {
            }
    } else if (started) {
        while (::waitpid(*started, &result.status, 0) < 0 && errno == EINTR) {
        }
    } else {
        // -1 marks a program that never started, which describe reports.
        result.status = -1;
    }
    if (pipeFds[0] >= 0) ::close(pipeFds[0]);
    ::close(outFd);
    ::close(errFd);
    const std::string written = readAndRemove(outTemplate);
    // With a pipe the output file is still read and deleted, but its content is not used.
    if (pipeFds[0] < 0) result.output = written;
    result.errors = readAndRemove(errTemplate);
    return result;
}

}  // namespace

ChildRun runChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment) {
    return run(program, arguments, extraEnvironment, false);
}

ChildRun runChildProgramIntoPipe(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::vector<std::string>& extraEnvironment) {
    return run(program, arguments, extraEnvironment, true);
}

std::string describe(const ChildRun& run) {
    std::string text;
    // -1 is tested first because it is not a status given by waitpid.
    if (run.status == -1) text = "did not start";
    else if (WIFEXITED(run.status)) text = "exited with code " + std::to_string(WEXITSTATUS(run.status));
    else if (WIFSIGNALED(run.status)) text = "ended by signal " + std::to_string(WTERMSIG(run.status));
    if (!run.outputEnded) text += "; its output stayed open after it ended";
    return text + "\n--- its output ---\n" + run.output + "--- its errors ---\n" + run.errors + "--- end ---";
}
