#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "removal/UnifiedRemoveItem.h"

class RootFileRemoveItem;
class RootFileRemover;
namespace platform {
class TrashMover;
}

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
    void checkNotRemovedItemsWithListenerWithCompletion(const UnifiedRemoveErrorInfos& infos,
                                                        const std::shared_ptr<UnifiedRemovedInfoCheckListener>& listener,
                                                        std::function<void()> completion);

    static bool isItemExist(const std::shared_ptr<UnifiedRemoveFileItem>& item);

    // Closes the folders the moves to the Trash keep open between items; the
    // engine calls it when its pass is over, so that no volume stays busy.
    void releaseHeldFolders();

private:
    UnifiedFileRemover();
    // A candidate for the privileged retry: only file items (never Dock
    // tiles or login items) that allow it and whose reason the retry can
    // deal with in this run.
    static std::shared_ptr<RootFileRemoveItem> generateFinderRemoverItemFromErrorInfoForPermanentRemove(
        const std::shared_ptr<UnifiedRemoveErrorInfo>& info, bool permanently);
    static bool isOnlyAppsIn(const std::vector<std::shared_ptr<RootFileRemoveItem>>& candidates);
    void recycleItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                 const std::shared_ptr<UnifiedRemoveItemListener>& listener);
    void deleteItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                const std::shared_ptr<UnifiedRemoveItemListener>& listener);
    // Nothing left to remove: a success, told as already gone.
    static void reportGone(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                           const std::shared_ptr<UnifiedRemoveItemListener>& listener);

    // The privileged second attempt, for the process.
    std::shared_ptr<RootFileRemover> rootRemover;
    // Moves to the Trash, one at a time, through folders held open across items.
    std::mutex m_trashMutex;
    std::unique_ptr<platform::TrashMover> m_trashMover;
};
