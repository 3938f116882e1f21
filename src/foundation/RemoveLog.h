#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/WritableLog.h"
#include "platform/Clock.h"

// The document of one pass of the log of removed files: "application",
// "date" and "changes", in that order.
class RemoveLog : public WritableLog {
public:
    // Takes the creation date now and enqueues the filling of the root, so
    // that every entry enqueued afterwards finds "changes" in place.
    static std::shared_ptr<RemoveLog> create(std::shared_ptr<WritableLogDelegate> delegate);
    // The same with the creation date given: the log of a pass that an
    // earlier run began, finished by a later one.
    static std::shared_ptr<RemoveLog> create(std::shared_ptr<WritableLogDelegate> delegate, platform::TimePoint creationDate);

    explicit RemoveLog(std::shared_ptr<WritableLogDelegate> delegate);

    static void setSortOrdersOfRootObject(JObject& root);
    // The main bundle's name with version and build.
    static std::optional<std::string> appName();
    std::optional<std::string> creationDateAsString() const;
    const std::optional<platform::TimePoint>& creationDate() const { return m_creationDate; }
    // The file this log was first saved to: every later save of it replaces
    // that file. Read and set on the log's queue only.
    const std::optional<std::string>& fileName() const { return m_fileName; }
    void setFileName(std::string name) { m_fileName = std::move(name); }

    // True when the root's "changes" is an object with at least one member.
    static bool isHasChangesRootObject(const std::shared_ptr<JObject>& root);
    // A new root whose "changes" holds the old groups under "1", "2", ... in
    // the order of the old ones.
    static std::shared_ptr<JObject> convertChangesKeysToOrderedIndexesInObject(const std::shared_ptr<JObject>& root);

private:
    void fillRootObject(JObject& root) const;

    std::optional<platform::TimePoint> m_creationDate;
    std::optional<std::string> m_fileName;
};
