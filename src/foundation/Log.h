#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Clock.h"
#include "platform/Dispatch.h"

class JObject;
class LogConfigurator;

// A date as the logs write it: "yyyy-MM-dd HH:mm:ss z" in the Gregorian
// calendar with ASCII digits, in the local time zone ("z" its short name),
// whatever the locale. `timeSeparator` replaces the colons of the time.
std::string logDateString(platform::TimePoint date, char timeSeparator = ':');

// A log document: a root object changed only by operations on the log's own
// serial queue "LogQueue". Entry operations return at once; the log stays
// alive until its queue has run every operation enqueued for it.
class Log : public std::enable_shared_from_this<Log> {
public:
    Log();
    virtual ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // Runs the operation on the log's queue with the root as it is then.
    void modify(std::function<void(const std::shared_ptr<JObject>& root)> operation);

    // The member of the root's "changes" named by the group identifier, made
    // (with the sort orders of its three arrays) when missing. Nothing
    // without "changes" or without an identifier.
    static std::shared_ptr<JObject> groupWithIdentifierFromRoot(const std::optional<std::string>& groupId,
                                                                const std::shared_ptr<JObject>& root);

    // Enqueue a "kept", "removed" or "moved to trash" entry. The configurator
    // is read when the entry is made on the queue.
    void inGroupWithIdFileNotRemovedWithConfigurator(std::optional<std::string> groupId,
                                                     std::shared_ptr<LogConfigurator> configurator);
    void inGroupWithIdFileRemovedWithConfigurator(std::optional<std::string> groupId,
                                                  std::shared_ptr<LogConfigurator> configurator);
    void inGroupWithIdFileMovedToTrashWithPathWithConfigurator(std::optional<std::string> groupId,
                                                               std::optional<std::string> pathInTrash,
                                                               std::shared_ptr<LogConfigurator> configurator);

    static std::optional<std::string> stringWithDate(std::optional<platform::TimePoint> date);

    // Waits until every operation enqueued on this log so far has run (not on
    // the log's own queue).
    void waitUntilWritten();
    // Waits until every operation enqueued on any log so far has run: a
    // program waits for its logs before it ends. False when the bound passed.
    static bool waitForAllLogQueues(double timeoutSeconds);
    static bool waitForAllLogQueuesForTesting(double timeoutSeconds = 10) { return waitForAllLogQueues(timeoutSeconds); }

protected:
    std::shared_ptr<JObject> root() const { return m_root; }

private:
    void addEntry(std::optional<std::string> groupId, const char* kind, std::optional<std::string> pathInTrash,
                  std::shared_ptr<LogConfigurator> configurator);

    std::shared_ptr<platform::DispatchQueue> m_workQueue;
    std::shared_ptr<JObject> m_root;
};
