#include "platform/SystemLog.h"

#include <cstdio>
#include <mutex>

#include "platform/Text.h"

namespace platform {

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}

}  // namespace

void systemLog(std::string_view line) {
    std::string text(line);
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(text);
        return;
    }
    // One write per line, so lines of several threads never interleave. The
    // line may carry names from the tree: none of their control characters
    // reaches the terminal or breaks the line.
    text = escapedForTerminal(text);
    text.push_back('\n');
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void setSystemLogSinkForTesting(std::function<void(const std::string&)> s) {
    std::lock_guard lock(sinkMutex());
    sink() = std::move(s);
}

}  // namespace platform
