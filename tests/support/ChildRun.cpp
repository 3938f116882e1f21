#include "support/ChildRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

extern char** environ;

ChildRun runChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::string>& extraEnvironment) {
    char outTemplate[] = "/tmp/brisqo-child-out-XXXXXX";
    const int outFd = ::mkostemp(outTemplate, O_CLOEXEC);
    char errTemplate[] = "/tmp/brisqo-child-err-XXXXXX";
    const int errFd = ::mkostemp(errTemplate, O_CLOEXEC);
    std::vector<std::string> envStrings(extraEnvironment);
    for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
    std::vector<char*> env;
    for (auto& s : envStrings) env.push_back(s.data());
    env.push_back(nullptr);
    std::vector<std::string> argStrings{program};
    argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& s : argStrings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
    ChildRun run;
    pid_t pid = 0;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0) {
        while (::waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
        }
    } else {
        run.status = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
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
