#pragma once

#include <memory>
#include <optional>
#include <string>

namespace platform {
class FileReference;
}

// What became of one path since a reference to it was taken: unchanged,
// removed, or moved to `changedFilePath`.
class FileItemStateFootPrint {
public:
    // The state at this moment. Without a reference (nothing existed at the
    // path when it was to be taken) the path counts as removed.
    FileItemStateFootPrint(const std::string& sourcePath, const std::shared_ptr<platform::FileReference>& referenceUrl);

    std::optional<std::string> changedFilePath;
    bool isRemoved = false;
    bool isMoved = false;
};
