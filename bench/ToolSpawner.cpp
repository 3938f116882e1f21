/*
 * Runs tools through a separate spawner process, joined to it by two pipes that this file's
 * globals hold. startToolSpawner must run first; until it succeeds, runTool returns a default
 * ToolRun with ok false. Each runTool sends one request line, reads one reply line, then reads the
 * tool's output from a temporary file.
 */
#include "ToolSpawner.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ToolSpawnerPipe.h"
#include "platform/ChildProcess.h"

namespace {

int g_requests = -1;  // to the spawner
int g_replies = -1;   // from the spawner

using toolspawner::readLine;
using toolspawner::writeAll;

}  // namespace

void startToolSpawner() {
    int requests[2], replies[2];
    if (::pipe2(requests, O_CLOEXEC) != 0) return;
    if (::pipe2(replies, O_CLOEXEC) != 0) {
        ::close(requests[0]), ::close(requests[1]);
        return;
    }
    platform::ChildSpawn spawn;
    spawn.arguments = {BRISQO_BENCH_SPAWNER};
    spawn.environment = platform::environmentWith({});
    spawn.descriptors = {platform::ChildDescriptor::copy(requests[0], STDIN_FILENO),
                         platform::ChildDescriptor::copy(replies[1], STDOUT_FILENO)};
    // The parent closes the spawner's pipe ends, so that if the spawner dies, readLine sees end of
    // file instead of blocking.
    const bool started = platform::spawnChild(spawn).ok();
    ::close(requests[0]);
    ::close(replies[1]);
    if (!started) {
        ::close(requests[1]), ::close(replies[0]);
        return;
    }
    g_requests = requests[1];
    g_replies = replies[0];
}

ToolRun runTool(const std::string& program, const std::vector<std::string>& arguments, const std::string& root) {
    ToolRun run;
    if (g_requests < 0) return run;
    // The spawner opens this file by name as the tool's standard output. The file is unlinked
    // before every return that follows its creation.
    char outputFile[] = "/tmp/brisqo-bench-output-XXXXXX";
    int fd = ::mkstemp(outputFile);
    if (fd < 0) return run;
    ::close(fd);
    // The fields are output file, root, program and arguments, in the order ToolSpawnerMain splits
    // them on \x1f.
    std::string request = std::string(outputFile) + '\x1f' + root + '\x1f' + program;
    for (const auto& argument : arguments) request += '\x1f' + argument;
    std::string reply;
    if (writeAll(g_requests, request + "\n") && readLine(g_replies, reply)) {
        std::istringstream fields(reply);
        int status = -1;
        long maxrss = 0;
        // A spawn or wait failure replies "-1 0 0 0", so ok stays false. A maxrss of 204800 KiB
        // gives peakMiB 200.
        fields >> status >> run.seconds >> maxrss >> run.cpuSeconds;
        run.peakMiB = double(maxrss) / 1024.0;  // KiB on Linux
        std::ifstream in(outputFile, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        run.output = text.str();
        run.ok = status == 0;
    }
    ::unlink(outputFile);
    return run;
}

