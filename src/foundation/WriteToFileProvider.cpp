#include "foundation/WriteToFileProvider.h"

#include <fstream>

#include "platform/FileManager.h"
#include "platform/Root.h"

void WriteToFileProvider::provideWriteCommandForObjectOfLogWithCompletion(
    const std::shared_ptr<JValue>& object, const std::shared_ptr<Log>& log,
    const std::function<void(const WriteCommand&)>& completion) {
    auto owner = delegate.lock();
    if (!owner) return;
    auto folder = owner->logFolderPathForWriteProvider(*this);
    auto name = owner->logFileNameForObjectOfLogForWriter(object, log, *this);
    if (!folder || !name) return;
    (void)platform::createDirectory(*folder, true);
    provideWriteCommandToFileAtPathWithCompletion(platform::appendPathComponent(*folder, *name), completion);
}

void WriteToFileProvider::provideWriteCommandToFileAtPathWithCompletion(
    const std::string& path, const std::function<void(const WriteCommand&)>& completion) {
    if (!platform::writeFileAtomically(path, "").ok()) return;
    // The file just made, with the links on the way resolved inside the root.
    auto physical = platform::resolvedPhysicalPath(path, true);
    if (!physical) return;
    std::ofstream file(*physical, std::ios::binary | std::ios::out | std::ios::app);
    if (!file) return;
    if (completion) completion([&file](std::string_view piece) {
        file.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        file.flush();
    });
}
