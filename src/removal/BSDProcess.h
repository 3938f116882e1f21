#pragma once

#include <optional>
#include <vector>

#include "platform/ProcessTable.h"

// The kernel's table of all processes, whatever their user: how a task tells
// whether the shell process it started is still there.
class BSDProcess {
public:
    BSDProcess() = delete;

    // One record per process: its pid and its start time, so that a pid the
    // kernel has handed out again is not taken for the old process.
    using Record = platform::ProcessIdentity;

    // The whole table, read anew at every call; nothing when it cannot be
    // read, never a partial list. Nothing does not mean that a process has
    // ended: a caller asks again later. Any thread.
    static std::optional<std::vector<Record>> getProcessList();
};
