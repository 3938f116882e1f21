#include "removal/DELogFactory.h"

#include <fcntl.h>

#include <cerrno>

#include "foundation/AtomicWriteToFileProvider.h"
#include "foundation/JObject.h"
#include "foundation/PathsGenerator.h"
#include "foundation/RemoveLog.h"
#include "foundation/WriterToJSON.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

namespace {

// Takes the name for one log, across processes: the file is made empty with
// O_EXCL, so two runs ending their passes in the same second never both
// have it, and the log's own write later replaces this empty file.
platform::Result<void> reserve(const std::string& path) {
    auto parent = platform::openParentFolder(path);
    if (!parent) return parent.error();
    platform::UniqueFd made(::openat(parent->folder.get(), parent->name.c_str(),
                                     O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!made.valid()) return platform::Error::posix(errno, path);
    return {};
}

}  // namespace

std::string dateToString(platform::TimePoint date) { return logDateString(date, '.'); }

std::shared_ptr<WritableLog> DELogFactory::createEmptyLog() { return RemoveLog::create(shared_from_this()); }

std::shared_ptr<WriteProvider> DELogFactory::generateWriteProviderForLog(const std::shared_ptr<WritableLog>& log) {
    auto provider = std::make_shared<AtomicWriteToFileProvider>(weak_from_this());
    std::lock_guard lock(m_hooksMutex);
    for (const auto& [held, beforeWrite] : m_beforeWrite)
        if (log && held.lock() == log) provider->beforeWrite = beforeWrite;
    return provider;
}

void DELogFactory::setBeforeWriteOfLog(const std::shared_ptr<WritableLog>& log, BeforeWrite beforeWrite) {
    std::lock_guard lock(m_hooksMutex);
    std::erase_if(m_beforeWrite, [&](const auto& entry) {
        auto held = entry.first.lock();
        return !held || held == log;
    });
    if (log && beforeWrite) m_beforeWrite.emplace_back(log, std::move(beforeWrite));
}

std::shared_ptr<JWriter> DELogFactory::generateWriterForLog(const std::shared_ptr<WritableLog>&) {
    return std::make_shared<WriterToJSON>();
}

std::shared_ptr<JValue> DELogFactory::prepareForWriteRootObjectOfLog(const std::shared_ptr<JObject>& root,
                                                                     const std::shared_ptr<WritableLog>&) {
    return RemoveLog::isHasChangesRootObject(root) ? root : nullptr;
}

std::optional<std::string> DELogFactory::logFolderPathForWriteProvider(const WriteToFileProvider&) {
    return logFolderPath();
}

std::optional<std::string> DELogFactory::logFileNameForObjectOfLogForWriter(const std::shared_ptr<JValue>&,
                                                                            const std::shared_ptr<Log>& log,
                                                                            const WriteToFileProvider&) {
    auto removeLog = std::dynamic_pointer_cast<RemoveLog>(log);
    // Saved again as the pass goes on: the same file.
    if (removeLog && removeLog->fileName()) return removeLog->fileName();
    auto chosen = chooseFileName(removeLog);
    if (removeLog && chosen) removeLog->setFileName(*chosen);
    return chosen;
}

std::optional<std::string> DELogFactory::chooseFileName(const std::shared_ptr<RemoveLog>& removeLog) {
    platform::TimePoint date =
        removeLog && removeLog->creationDate() ? *removeLog->creationDate() : platform::now();
    std::string stem = dateToString(date);
    auto folder = logFolderPath();
    if (!folder) return fileNameOfLogCreatedOnDate(date);
    // The folder is made when the first log is written, that is now.
    (void)platform::createDirectory(*folder);
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? stem + ".log" : stem + " " + std::to_string(n) + ".log";
        auto reserved = reserve(platform::appendPathComponent(*folder, name));
        // Another log's name: the next one. A folder that takes no file
        // takes no log either; its write fails as it would.
        if (reserved.ok() || reserved.error().code != EEXIST) return name;
    }
}

std::optional<std::string> DELogFactory::logFolderPath() const {
    auto dataFolder = PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport();
    if (!dataFolder) return std::nullopt;
    return platform::appendPathComponent(*dataFolder, "Removed");
}

std::string DELogFactory::fileNameOfLogCreatedOnDate(platform::TimePoint date) { return dateToString(date) + ".log"; }
