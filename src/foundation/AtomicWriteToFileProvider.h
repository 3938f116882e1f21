#pragma once

#include "foundation/WriteToFileProvider.h"

// Gathers the whole text in memory while the completion runs and then writes
// it in one atomic step (a temporary file that replaces the target). The
// completion must write synchronously; pieces written after it returned are
// lost.
class AtomicWriteToFileProvider : public WriteToFileProvider {
public:
    using WriteToFileProvider::WriteToFileProvider;

protected:
    void provideWriteCommandToFileAtPathWithCompletion(const std::string& path,
                                                       const std::function<void(const WriteCommand&)>& completion) override;
};
