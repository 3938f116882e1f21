#include "foundation/AtomicWriteToFileProvider.h"

#include <memory>

#include "platform/FileManager.h"

void AtomicWriteToFileProvider::provideWriteCommandToFileAtPathWithCompletion(
    const std::string& path, const std::function<void(const WriteCommand&)>& completion) {
    // Shared with the command, so that a command kept beyond the completion
    // writes into a buffer that still exists (and is simply not saved).
    auto buffer = std::make_shared<std::string>();
    if (completion) completion([buffer](std::string_view piece) { buffer->append(piece); });
    if (beforeWrite) beforeWrite(path, *buffer);
    (void)platform::writeFileAtomically(path, *buffer);
}
