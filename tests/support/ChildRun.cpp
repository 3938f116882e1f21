#include "support/ChildRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/ChildProcess.h"

ChildRun runChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment) {
    char outTemplate[] = "/tmp/brisqo-child-out-XXXXXX";
    const int outFd = ::mkostemp(outTemplate, O_CLOEXEC);
    char errTemplate[] = "/tmp/brisqo-child-err-XXXXXX";
    const int errFd = ::mkostemp(errTemplate, O_CLOEXEC);
    std::vector<std::pair<std::string, std::string>> set;
    for (const std::string& entry : extraEnvironment) {
        const size_t eq = entry.find('=');
        set.emplace_back(entry.substr(0, eq), eq == std::string::npos ? std::string() : entry.substr(eq + 1));
    }
    platform::ChildSpawn spawn;
    spawn.arguments.push_back(program);
    spawn.arguments.insert(spawn.arguments.end(), arguments.begin(), arguments.end());
    spawn.environment = platform::environmentWith(set);
    spawn.descriptors = {platform::ChildDescriptor::copy(outFd, STDOUT_FILENO),
                         platform::ChildDescriptor::copy(errFd, STDERR_FILENO)};
    ChildRun run;
    if (const platform::Result<pid_t> started = platform::spawnChild(spawn)) {
        while (::waitpid(*started, &run.status, 0) < 0 && errno == EINTR) {
        }
    } else {
        run.status = -1;
    }
    ::close(outFd);
    ::close(errFd);
    auto readAndRemove = [](const char* path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        ::unlink(path);
        return text.str();
    };
    run.output = readAndRemove(outTemplate);
    run.errors = readAndRemove(errTemplate);
    return run;
}

std::string describe(const ChildRun& run) {
    std::string text;
    if (run.status == -1) text = "did not start";
    else if (WIFEXITED(run.status)) text = "exited with code " + std::to_string(WEXITSTATUS(run.status));
    else if (WIFSIGNALED(run.status)) text = "ended by signal " + std::to_string(WTERMSIG(run.status));
    return text + "\n--- its output ---\n" + run.output + "--- its errors ---\n" + run.errors + "--- end ---";
}
