#include "removal/UnifiedFileRemover.h"

#include "foundation/FileManagerUtils.h"
#include "foundation/PathsGenerator.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "removal/HelperMessages.h"
#include "tracking/FileMessage.h"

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
    if (!isItemExist(item)) {
        listener->onUnifiedItemRemoveCompletedWithError(item, true, std::nullopt);
        return;
    }
    if (listener->isNeedRemoveToTrash()) recycleItemWithListener(item, listener);
    else deleteItemWithListener(item, listener);
}

void UnifiedFileRemover::recycleItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                                 const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    std::string path = platform::normalizePath(item->getUnifiedRemoveFileItemPath());
    sendHelperMessage(FileMessage::CreateMessageForHelperToExcludeRemovedPaths(std::vector<std::string>{path}));
    auto moved = platform::trashItem(path, PathsGenerator::GetInstance().buildTrashDirectory());
    if (!moved && fileExistsWithoutTraversingSymbolicLinkAtPath(path)) {
        listener->onUnifiedItemRemoveCompletedWithError(item, false, moved.error());
        return;
    }
    // Gone either way: moved, or removed meanwhile by someone else.
    listener->onUnifiedItemRemoveCompletedWithError(item, true, std::nullopt);
}

void UnifiedFileRemover::deleteItemWithListener(const std::shared_ptr<UnifiedRemoveFileItem>& item,
                                                const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    auto removed = platform::removeItem(platform::normalizePath(item->getUnifiedRemoveFileItemPath()));
    if (!removed) listener->onUnifiedItemRemoveCompletedWithError(item, false, removed.error());
    else listener->onUnifiedItemRemoveCompletedWithError(item, true, std::nullopt);
}

void UnifiedFileRemover::checkNotRemovedItemsWithListenerWithCompletion(
    const UnifiedRemoveErrorInfos&, const std::shared_ptr<UnifiedRemovedInfoCheckListener>&,
    std::function<void()> completion) {
    if (completion) completion();
}
