// The benchmarks' tool spawner: a process of its own, started by the
// benchmark program (see ToolSpawner.h), that runs the requested tools so
// that each tool's peak memory is its own. Requests come on standard input,
// replies go to standard output.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ToolSpawnerPipe.h"
#include "platform/ChildProcess.h"

using toolspawner::readLine;
using toolspawner::writeAll;

// A request is one line of fields separated by \x1f: the output file, the
// root, the program, then its arguments. The reply: "status seconds maxrssKiB
// cpuSeconds" (user and system time of the tool and of its own children).
int main() {
    const int requests = STDIN_FILENO, replies = STDOUT_FILENO;
    std::string line;
    while (readLine(requests, line)) {
        std::vector<std::string> fields;
        std::string field;
        for (char c : line) {
            if (c == '\x1f') {
                fields.push_back(field);
                field.clear();
            } else {
                field += c;
            }
        }
        fields.push_back(field);
        std::string reply = "-1 0 0 0\n";
        if (fields.size() >= 3) {
            const auto start = std::chrono::steady_clock::now();
            platform::ChildSpawn spawn;
            spawn.arguments.assign(fields.begin() + 2, fields.end());
            spawn.environment = platform::environmentWith({{"BRISQO_ROOT", fields[1]}});
            spawn.descriptors = {platform::ChildDescriptor::open(STDOUT_FILENO, fields[0], O_WRONLY | O_CREAT | O_TRUNC)};
            const platform::Result<pid_t> started = platform::spawnChild(spawn);
            const pid_t pid = started ? *started : -1;
            int status = 0;
            struct rusage usage {};
            if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid) {
                const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                const double cpu = double(usage.ru_utime.tv_sec) + double(usage.ru_utime.tv_usec) / 1e6 +
                                   double(usage.ru_stime.tv_sec) + double(usage.ru_stime.tv_usec) / 1e6;
                reply = std::to_string(code) + " " + std::to_string(seconds) + " " + std::to_string(usage.ru_maxrss) +
                        " " + std::to_string(cpu) + "\n";
            }
        }
        if (!writeAll(replies, reply)) break;
    }
    return 0;
}

