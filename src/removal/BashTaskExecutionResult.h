#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

// The error domain of the records a task's script prints.
inline constexpr std::string_view kBashTaskErrorDomain = "com.quorvel.bashtask";

// The outcome of one shell task.
struct BashTaskExecutionResult {
    // The route ran the script.
    bool taskPerformed = false;
    // The task's time-out elapsed before the script ended.
    bool timedOut = false;
    // The error records of the script's output; nothing rather than empty.
    std::optional<std::vector<platform::Error>> errors;
    // The script's own exit status (a signal counts as 128 plus its number);
    // nothing when the script did not run or has not ended yet.
    std::optional<int> exitStatus;
};

// The output files are read up to this size; a longer file is read that far.
inline constexpr uint64_t kBashTaskOutputLimit = 8u * 1024 * 1024;

// The error records in a task's output text: a head line "QVERROR;1;<code>",
// message lines, an end line "QVERROREND". Nothing when there are none.
std::optional<std::vector<platform::Error>> errorsFromBashTaskOutputText(std::string_view text);
// The same for the output file (a logical or host path); nothing when it
// cannot be read or is not UTF-8.
std::optional<std::vector<platform::Error>> errorsFromBashTaskOutput(const std::string& path);
