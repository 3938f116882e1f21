#pragma once

#include "foundation/WriteProvider.h"

// Prints the whole document as one console line after "\nLog:\n".
class WriteToNSLogProvider : public WriteProvider {
public:
    void provideWriteCommandForObjectOfLogWithCompletion(const std::shared_ptr<JValue>& object,
                                                         const std::shared_ptr<Log>& log,
                                                         const std::function<void(const WriteCommand&)>& completion) override;
};
