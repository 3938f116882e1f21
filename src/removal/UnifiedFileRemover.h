#pragma once

#include <functional>
#include <memory>

#include "removal/UnifiedRemoveItem.h"

// Removes file items: to the Trash when the listener says so (telling the
// helper first to ignore the path when it arrives there), otherwise for good.
// A path where nothing is, not even a dangling link, counts as removed.
class UnifiedFileRemover {
public:
    static UnifiedFileRemover& GetInstance();

    // Reports to the listener synchronously, on the calling queue.
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                const std::shared_ptr<UnifiedRemoveItemListener>& listener);

    // The engine's check after its pass: the failed file items that a
    // privileged attempt may remove go to it once the listener consents.
    // Until that attempt exists the completion runs at once.
    void checkNotRemovedItemsWithListenerWithCompletion(const UnifiedRemoveErrorInfos& infos,
                                                        const std::shared_ptr<UnifiedRemovedInfoCheckListener>& listener,
                                                        std::function<void()> completion);

    static bool isItemExist(const std::shared_ptr<UnifiedRemoveFileItem>& item);

private:
    UnifiedFileRemover() = default;
    void recycleItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                 const std::shared_ptr<UnifiedRemoveItemListener>& listener);
    void deleteItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                const std::shared_ptr<UnifiedRemoveItemListener>& listener);
};
