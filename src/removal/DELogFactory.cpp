#include "removal/DELogFactory.h"

#include <mutex>
#include <set>

#include "foundation/AtomicWriteToFileProvider.h"
#include "foundation/JObject.h"
#include "foundation/PathsGenerator.h"
#include "foundation/RemoveLog.h"
#include "foundation/WriterToJSON.h"
#include "platform/FileManager.h"
#include "platform/Root.h"

namespace {

// Files named but not seen on disk yet: a log whose file is still to be
// written holds its name. Kept by physical path, the place the name stands for.
std::mutex g_namesMutex;
std::set<std::string> g_handedOut;

bool isNameTaken(const std::string& path) {
    std::string physical = platform::toPhysical(path);
    bool onDisk = platform::fileInfo(path, false).has_value();
    if (onDisk) g_handedOut.erase(physical);  // the file itself keeps the name from now on
    return onDisk || g_handedOut.count(physical) > 0;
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
    std::lock_guard lock(g_namesMutex);
    for (int n = 1;; ++n) {
        std::string name = n == 1 ? stem + ".log" : stem + " " + std::to_string(n) + ".log";
        std::string path = platform::appendPathComponent(*folder, name);
        if (isNameTaken(path)) continue;
        g_handedOut.insert(platform::toPhysical(path));
        return name;
    }
}

std::optional<std::string> DELogFactory::logFolderPath() const {
    auto dataFolder = PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport();
    if (!dataFolder) return std::nullopt;
    return platform::appendPathComponent(*dataFolder, "Removed");
}

std::string DELogFactory::fileNameOfLogCreatedOnDate(platform::TimePoint date) { return dateToString(date) + ".log"; }
