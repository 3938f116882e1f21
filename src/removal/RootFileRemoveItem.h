#pragma once

#include <memory>

#include "removal/FinderRemoverItem.h"
#include "removal/UnifiedRemoveItem.h"

// A file item whose ordinary removal failed, offered to the privileged retry
// together with its failure record, which is what goes back to the item
// engine once the item is gone.
class RootFileRemoveItem : public FinderRemoverItem {
public:
    // Classifies the item's path (none when the item gives an empty one).
    RootFileRemoveItem(std::shared_ptr<UnifiedRemoveFileItem> fileItem, std::shared_ptr<UnifiedRemoveErrorInfo> errorInfo);

    const std::shared_ptr<UnifiedRemoveFileItem>& fileItem() const { return m_fileItem; }
    const std::shared_ptr<UnifiedRemoveErrorInfo>& errorInfo() const { return m_errorInfo; }

private:
    std::shared_ptr<UnifiedRemoveFileItem> m_fileItem;
    std::shared_ptr<UnifiedRemoveErrorInfo> m_errorInfo;
};
