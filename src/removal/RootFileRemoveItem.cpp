/*
 * Builds the retry item from a file item and its failure record, giving the base class the item's
 * path, or none when the item is null or its path is empty.
 */
#include "removal/RootFileRemoveItem.h"

#include <optional>
#include <string>

namespace {
std::optional<std::string> pathOf(const std::shared_ptr<UnifiedRemoveFileItem>& item) {
    if (!item) return std::nullopt;
    std::string path = item->getUnifiedRemoveFileItemPath();
    if (path.empty()) return std::nullopt;
    return path;
}
}  // namespace

RootFileRemoveItem::RootFileRemoveItem(std::shared_ptr<UnifiedRemoveFileItem> fileItem,
                                       std::shared_ptr<UnifiedRemoveErrorInfo> errorInfo)
    : FinderRemoverItem(pathOf(fileItem)), m_fileItem(std::move(fileItem)), m_errorInfo(std::move(errorInfo)) {}
