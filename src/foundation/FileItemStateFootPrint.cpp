#include "foundation/FileItemStateFootPrint.h"

#include "platform/FileReference.h"

FileItemStateFootPrint::FileItemStateFootPrint(const std::string& sourcePath,
                                               const std::shared_ptr<platform::FileReference>& referenceUrl) {
    std::optional<std::string> current = referenceUrl ? referenceUrl->currentPath() : std::nullopt;
    if (!current) {
        isRemoved = true;
    } else if (*current != sourcePath) {
        isMoved = true;
        changedFilePath = std::move(current);
    }
}
