/*
 * Builds a write command that appends pieces to a log file. The weakly held delegate names the
 * folder and the file. The folder is created if needed, and the file is created empty or emptied.
 * The file is then opened for appending, and completion receives a command that writes straight to
 * its descriptor.
 */
#include "foundation/WriteToFileProvider.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/FileManager.h"
#include "platform/Root.h"

void WriteToFileProvider::provideWriteCommandForObjectOfLogWithCompletion(
    const std::shared_ptr<JValue>& object, const std::shared_ptr<Log>& log,
    const std::function<void(const WriteCommand&)>& completion) {
    auto owner = delegate.lock();
    // Once the delegate is gone, nothing is written and completion is not called.
    if (!owner) return;
    auto folder = owner->logFolderPathForWriteProvider(*this);
    auto name = owner->logFileNameForObjectOfLogForWriter(object, log, *this);
    if (!folder || !name) return;
    (void)platform::createDirectory(*folder, true);
    // The folder result is ignored. A folder that could not be made shows up as a failed file
    // creation below, and then completion is not called.
    provideWriteCommandToFileAtPathWithCompletion(platform::appendPathComponent(*folder, *name), completion);
}

void WriteToFileProvider::provideWriteCommandToFileAtPathWithCompletion(
    const std::string& path, const std::function<void(const WriteCommand&)>& completion) {
    // Creates the file, or empties one already there, so each document starts from an empty file.
    if (!platform::writeFileAtomically(path, "").ok()) return;
    // The file just made, opened inside the root; a link put at its name
    // meanwhile is not followed.
    auto file = platform::openItem(path, O_WRONLY | O_APPEND, false);
    if (!file) return;
    const int fd = file->get();
    if (completion) completion([fd](std::string_view piece) {
        while (!piece.empty()) {
            // A partial write advances the view: if 10 bytes are asked for and 3 are written, the
            // next pass writes the other 7. An interrupted call is retried. Any other failure, or
            // a zero count, ends the command silently.
            ssize_t n = ::write(fd, piece.data(), piece.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            piece.remove_prefix(static_cast<size_t>(n));
        }
    });
}
