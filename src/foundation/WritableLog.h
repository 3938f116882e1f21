#pragma once

#include <memory>

#include "foundation/Log.h"

class JValue;
class JWriter;
class WritableLog;
class WriteProvider;

// Decides, when a log is saved, where it goes, how it is written and whether
// anything is written at all.
class WritableLogDelegate {
public:
    virtual ~WritableLogDelegate() = default;
    virtual std::shared_ptr<WriteProvider> generateWriteProviderForLog(const std::shared_ptr<WritableLog>& log) = 0;
    virtual std::shared_ptr<JWriter> generateWriterForLog(const std::shared_ptr<WritableLog>& log) = 0;
    // The value to write, or nothing to write nothing.
    virtual std::shared_ptr<JValue> prepareForWriteRootObjectOfLog(const std::shared_ptr<JObject>& root,
                                                                   const std::shared_ptr<WritableLog>& log) = 0;
};

// Makes the logs that the log manager starts.
class WritableLogFactory {
public:
    virtual ~WritableLogFactory() = default;
    virtual std::shared_ptr<WritableLog> createEmptyLog() = 0;
};

// A log that its delegate can save.
class WritableLog : public Log {
public:
    explicit WritableLog(std::shared_ptr<WritableLogDelegate> delegate) : m_delegate(std::move(delegate)) {}

    // Writes the document as it stands after everything enqueued so far;
    // entries enqueued later are not part of it. Returns at once.
    void save();

    const std::shared_ptr<WritableLogDelegate>& delegate() const { return m_delegate; }

private:
    std::shared_ptr<WritableLogDelegate> m_delegate;
};
