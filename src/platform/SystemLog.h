#pragma once

#include <functional>
#include <string>
#include <string_view>

// The system log: one line per call on standard error, where the desktop
// session's journal keeps it, its control characters and bytes that are not
// UTF-8 escaped (escapedForTerminal): give it names as they are. Tests
// capture the lines, as given, instead.
namespace platform {

void systemLog(std::string_view line);

// Tests: lines go to `sink` until called with nullptr.
void setSystemLogSinkForTesting(std::function<void(const std::string&)> sink);

}  // namespace platform
