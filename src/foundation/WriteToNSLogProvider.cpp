/*
 * Collects every piece written while completion runs into one buffer after a "Log:" header. The
 * buffer is printed to standard error once completion returns.
 */
#include "foundation/WriteToNSLogProvider.h"

#include <cstdio>
#include <string>

void WriteToNSLogProvider::provideWriteCommandForObjectOfLogWithCompletion(
    const std::shared_ptr<JValue>&, const std::shared_ptr<Log>&,
    const std::function<void(const WriteCommand&)>& completion) {
    auto buffer = std::make_shared<std::string>("\nLog:\n");
    if (completion) completion([buffer](std::string_view piece) { buffer->append(piece); });
    std::fprintf(stderr, "%s\n", buffer->c_str());
}
