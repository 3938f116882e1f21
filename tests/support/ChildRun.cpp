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
    const int outFd = ::mkstemp(outTemplate);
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
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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
    std::ifstream in(outTemplate);
    std::stringstream text;
    text << in.rdbuf();
    run.output = text.str();
    ::unlink(outTemplate);
    return run;
}
