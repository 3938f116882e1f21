#pragma once

// The web engine's processes below a process, read from /proc: the engine
// starts them (its zygotes, or each page's own process) as children of the
// program, zygotes fork the pages below themselves, and all of them run the
// engine's helper program.
#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

namespace web_processes {

// The processes a process started, whichever of its threads started them.
inline std::vector<pid_t> children(pid_t parent) {
    std::vector<pid_t> found;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task", ec)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;) found.push_back(child);
    }
    return found;
}

inline bool runsEngineHelper(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return line.find("QtWebEngineProcess") != std::string::npos;
}

// Every web engine process below `program`, at any depth.
inline std::vector<pid_t> below(pid_t program) {
    std::vector<pid_t> found;
    std::vector<pid_t> pending = children(program);
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        if (!runsEngineHelper(pid)) continue;
        found.push_back(pid);
        for (pid_t child : children(pid)) pending.push_back(child);
    }
    return found;
}

}  // namespace web_processes
