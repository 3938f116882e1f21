#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "foundation/WriteToFileProvider.h"

// Gathers the whole text in memory while the completion runs and then writes
// it in one atomic step (a temporary file that replaces the target). The
// completion must write synchronously; pieces written after it returned are
// lost.
class AtomicWriteToFileProvider : public WriteToFileProvider {
public:
    using WriteToFileProvider::WriteToFileProvider;

    // Called with the path and the whole text once it is gathered, before
    // it replaces the file.
    std::function<void(const std::string& path, std::string_view text)> beforeWrite;

protected:
    void provideWriteCommandToFileAtPathWithCompletion(const std::string& path,
                                                       const std::function<void(const WriteCommand&)>& completion) override;
};
