#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/WritableLog.h"
#include "foundation/WriteToFileProvider.h"
#include "platform/Clock.h"

class RemoveLog;

// A date as the names of the log files carry it: "yyyy-MM-dd HH.mm.ss z"
// (dots in the time, so that the name holds no colon).
std::string dateToString(platform::TimePoint date);

// Binds the log library to the log of removed files: RemoveLog documents,
// written as JSON, atomically, into the data folder's "Removed" folder, and
// only when they hold changes.
class DELogFactory : public WritableLogFactory,
                     public WritableLogDelegate,
                     public WriteToFileProviderDelegate,
                     public std::enable_shared_from_this<DELogFactory> {
public:
    std::shared_ptr<WritableLog> createEmptyLog() override;

    std::shared_ptr<WriteProvider> generateWriteProviderForLog(const std::shared_ptr<WritableLog>& log) override;
    std::shared_ptr<JWriter> generateWriterForLog(const std::shared_ptr<WritableLog>& log) override;
    std::shared_ptr<JValue> prepareForWriteRootObjectOfLog(const std::shared_ptr<JObject>& root,
                                                           const std::shared_ptr<WritableLog>& log) override;

    std::optional<std::string> logFolderPathForWriteProvider(const WriteToFileProvider& provider) override;
    // The name of the log's creation date; when a file of that name exists
    // already (two logs in the same second, in this run or another) the
    // first free one of "<date> 2.log", "<date> 3.log", ..., so that no log
    // replaces another. The name is taken by making the file, empty, with
    // O_EXCL: a name is never handed to two logs, whichever process asks.
    std::optional<std::string> logFileNameForObjectOfLogForWriter(const std::shared_ptr<JValue>& object,
                                                                  const std::shared_ptr<Log>& log,
                                                                  const WriteToFileProvider& provider) override;

    // Chooses the name `log` will be saved under (as above) and keeps it
    // from any other log, before the log is saved: the empty file has it.
    std::optional<std::string> reserveFileNameForLog(const std::shared_ptr<RemoveLog>& log) { return chooseFileName(log); }

    // What is called with the whole text of each write of `log`, before the
    // write replaces its file (nothing: no longer).
    using BeforeWrite = std::function<void(const std::string& path, std::string_view text)>;
    void setBeforeWriteOfLog(const std::shared_ptr<WritableLog>& log, BeforeWrite beforeWrite);

    // The data folder's "Removed"; nothing when the data folder is unknown.
    std::optional<std::string> logFolderPath() const;
    static std::string fileNameOfLogCreatedOnDate(platform::TimePoint date);

private:
    std::optional<std::string> chooseFileName(const std::shared_ptr<RemoveLog>& log);

    std::mutex m_hooksMutex;
    std::vector<std::pair<std::weak_ptr<WritableLog>, BeforeWrite>> m_beforeWrite;
};
