#pragma once

#include <memory>
#include <optional>
#include <string>

#include "foundation/WriteProvider.h"

class WriteToFileProvider;

// Names the folder and the file a file provider writes to.
class WriteToFileProviderDelegate {
public:
    virtual ~WriteToFileProviderDelegate() = default;
    virtual std::optional<std::string> logFolderPathForWriteProvider(const WriteToFileProvider& provider) = 0;
    virtual std::optional<std::string> logFileNameForObjectOfLogForWriter(const std::shared_ptr<JValue>& object,
                                                                          const std::shared_ptr<Log>& log,
                                                                          const WriteToFileProvider& provider) = 0;
};

// Writes a document into a file of the delegate's folder, piece by piece as
// the pieces come. Without a folder or a name nothing is written and the
// completion is never called; failures are silent.
class WriteToFileProvider : public WriteProvider {
public:
    explicit WriteToFileProvider(std::weak_ptr<WriteToFileProviderDelegate> delegate = {})
        : delegate(std::move(delegate)) {}

    void provideWriteCommandForObjectOfLogWithCompletion(const std::shared_ptr<JValue>& object,
                                                         const std::shared_ptr<Log>& log,
                                                         const std::function<void(const WriteCommand&)>& completion) override;

    std::weak_ptr<WriteToFileProviderDelegate> delegate;

protected:
    virtual void provideWriteCommandToFileAtPathWithCompletion(const std::string& path,
                                                               const std::function<void(const WriteCommand&)>& completion);
};
