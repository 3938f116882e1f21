#include "removal/UnifiedFileRemover.h"

#include <cerrno>

#include "foundation/FileManagerUtils.h"
#include "foundation/FileMessage.h"
#include "foundation/PathsGenerator.h"
#include "platform/FileChangeLock.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "platform/Volumes.h"
#include "removal/DELog.h"
#include "removal/HelperMessages.h"
#include "removal/RootFileRemoveItem.h"
#include "removal/RootFileRemover.h"

UnifiedFileRemover::UnifiedFileRemover()
    : rootRemover(RootFileRemover::make()), m_trashMover(std::make_unique<platform::TrashMover>()) {}

void UnifiedFileRemover::releaseHeldFolders() {
    std::lock_guard lock(m_trashMutex);
    m_trashMover->release();
}

UnifiedFileRemover& UnifiedFileRemover::GetInstance() {
    static auto* instance = new UnifiedFileRemover;  // lives for the process: removal queues use it
    return *instance;
}

bool UnifiedFileRemover::isItemExist(const std::shared_ptr<UnifiedRemoveFileItem>& item) {
    if (!item) return false;
    std::string path = item->getUnifiedRemoveFileItemPath();
    return !path.empty() && fileExistsWithoutTraversingSymbolicLinkAtPath(path);
}

void UnifiedFileRemover::removeItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                                const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    if (!listener) return;
    // The move to the Trash looks for the item itself, in its folder held
    // open; only what it does not find is looked up by path.
    if (item && listener->isNeedRemoveToTrash()) {
        recycleItemWithListener(item, listener);
        return;
    }
    if (!isItemExist(item)) {
        reportGone(item, listener);
        return;
    }
    if (listener->isNeedRemoveToTrash()) recycleItemWithListener(item, listener);
    else deleteItemWithListener(item, listener);
}

void UnifiedFileRemover::recycleItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                                 const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    const std::string given = item->getUnifiedRemoveFileItemPath();
    if (given.empty()) {
        listener->onUnifiedItemRemoveCompletedWithError(item, true, std::nullopt);
        return;
    }
    std::string path = platform::normalizePath(given);
    // An item on another volume goes to that volume's own Trash, as with the
    // privileged move; without one, to the user's Trash.
    const std::string trash =
        platform::volumeTrashForItem(path).value_or(PathsGenerator::GetInstance().buildTrashDirectory());
    // The helper hears of the path once the item is found, before it moves.
    bool found = false;
    platform::Result<std::string> moved = std::string();
    // A copy made across devices is journaled before it takes its name in
    // the Trash, so that the log of a run killed meanwhile still finds it.
    const std::string logged = given;
    auto beforePlace = [logged](uint64_t device, uint64_t inode) {
        DELog::shared().noteMoveCopyMade(logged, device, inode);
    };
    {
        std::lock_guard lock(m_trashMutex);
        moved = m_trashMover->move(
            path, trash,
            [&] {
                found = true;
                sendHelperMessage(FileMessage::CreateMessageForHelperToExcludeRemovedPaths(std::vector<std::string>{path}));
            },
            beforePlace);
    }
    if (!found) {
        // Not found in its folder: nothing is there (a missing file counts
        // as removed), unless the path reaches something another way.
        if (!isItemExist(item)) {
            reportGone(item, listener);
            return;
        }
        sendHelperMessage(FileMessage::CreateMessageForHelperToExcludeRemovedPaths(std::vector<std::string>{path}));
        moved = platform::TrashMover().move(path, trash, {}, beforePlace);
    }
    // Left to another run's move whose holder stayed stopped: a failure
    // naming it, even once that move has gone on and taken the item.
    if (!moved && (fileExistsWithoutTraversingSymbolicLinkAtPath(path) ||
                   moved.error().domain == platform::kFileChangeLockErrorDomain)) {
        listener->onUnifiedItemRemoveCompletedWithError(item, false, moved.error());
        return;
    }
    // Found, then taken away by someone else before it moved (another run's
    // move of the same item): not this run's.
    if (!moved && moved.error().code == ENOENT) {
        reportGone(item, listener);
        return;
    }
    // Gone either way: moved, or removed meanwhile by someone else.
    listener->onUnifiedItemRemoveCompletedWithError(item, true, std::nullopt);
}

void UnifiedFileRemover::reportGone(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                    const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    listener->onUnifiedItemFoundAlreadyGone(item);
    listener->onUnifiedItemRemoveCompletedWithError(item, true, std::nullopt);
}

void UnifiedFileRemover::deleteItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                                const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    auto removed = platform::removeItem(platform::normalizePath(item->getUnifiedRemoveFileItemPath()));
    if (!removed && removed.error().code == ENOENT && !isItemExist(item)) reportGone(item, listener);
    else if (!removed) listener->onUnifiedItemRemoveCompletedWithError(item, false, removed.error());
    else listener->onUnifiedItemRemoveCompletedWithError(item, true, std::nullopt);
}

void UnifiedFileRemover::checkNotRemovedItemsWithListenerWithCompletion(
    const UnifiedRemoveErrorInfos& infos, const std::shared_ptr<UnifiedRemovedInfoCheckListener>& listener,
    std::function<void()> completion) {
    std::vector<std::shared_ptr<RootFileRemoveItem>> candidates;
    const bool permanently = listener && !listener->isNeedRemoveToTrash();
    if (listener) {
        for (const auto& info : infos)
            if (auto candidate = generateFinderRemoverItemFromErrorInfoForPermanentRemove(info, permanently))
                candidates.push_back(std::move(candidate));
    }
    if (candidates.empty()) {
        if (completion) completion();
        return;
    }
    auto remover = rootRemover;
    listener->askAboutAbilityToRemoveWithTextAboutRemovingOnlyAppsWithCompletion(
        isOnlyAppsIn(candidates), [remover, candidates, permanently, listener, completion](bool allowed) {
            if (allowed)
                remover->removePermanentlyListenerCompletion(candidates, permanently, listener, completion);
            else if (completion)
                completion();
        });
}

std::shared_ptr<RootFileRemoveItem> UnifiedFileRemover::generateFinderRemoverItemFromErrorInfoForPermanentRemove(
    const std::shared_ptr<UnifiedRemoveErrorInfo>& info, bool permanently) {
    if (!info) return nullptr;
    auto fileItem = asUnifiedRemoveFileItem(info->item());
    if (!fileItem || !fileItem->isPrivilegedRetryAllowed()) return nullptr;
    auto candidate = std::make_shared<RootFileRemoveItem>(fileItem, info);
    return candidate->isCanBeRemovedPermanently(permanently) ? candidate : nullptr;
}

bool UnifiedFileRemover::isOnlyAppsIn(const std::vector<std::shared_ptr<RootFileRemoveItem>>& candidates) {
    for (const auto& candidate : candidates) {
        const auto& path = candidate->path();
        if (path && !platform::isApplication(*path)) return false;
    }
    return true;
}
