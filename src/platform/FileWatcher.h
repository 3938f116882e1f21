#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/Error.h"

// Watches one path (a file or a folder) for every kind of change: its
// contents written, entries added, removed or renamed in it, its attributes,
// and the path itself deleted or moved. Each change is delivered on the main
// queue; nothing is delivered once the watcher is gone. Reading is not a
// change.
namespace platform {

class FileWatcher {
public:
    static Result<std::unique_ptr<FileWatcher>> watch(std::string_view logicalPath, std::function<void()> onChange);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    struct State;

private:
    explicit FileWatcher(std::shared_ptr<State> state) : m(std::move(state)) {}
    std::shared_ptr<State> m;
};

}  // namespace platform
