#pragma once

#include <functional>
#include <memory>

#include "foundation/JWriter.h"

class Log;

// Decides where a document's text goes: it calls the completion with a write
// command and sees to it that what the command receives reaches its
// destination.
class WriteProvider {
public:
    virtual ~WriteProvider() = default;
    virtual void provideWriteCommandForObjectOfLogWithCompletion(const std::shared_ptr<JValue>& object,
                                                                 const std::shared_ptr<Log>& log,
                                                                 const std::function<void(const WriteCommand&)>& completion) = 0;
};
