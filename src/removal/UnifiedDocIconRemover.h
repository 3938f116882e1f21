#pragma once

#include <memory>

#include "removal/UnifiedRemoveItem.h"

// Takes an application's tile out of the Dock; reports on the Dock editor's
// queue, a failure with the Dock editor's reason.
class UnifiedDocIconRemover {
public:
    static UnifiedDocIconRemover& GetInstance();
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveDocIconItem>& item,
                                const std::shared_ptr<UnifiedRemoveItemListener>& listener);

private:
    UnifiedDocIconRemover() = default;
};
