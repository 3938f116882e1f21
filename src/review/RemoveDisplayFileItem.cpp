/*
 * Adapts a delegate-backed file to a display item and a file engine item. Name, path, size, usage
 * record and icon are copied from the delegate at construction. Removability, removed state and,
 * on updateCachedSize, the size are asked of it again. Removal hands the shared file remover a
 * pointer to this object, and a success goes back to the delegate and the usage report on the main
 * queue.
 */
#include "review/RemoveDisplayFileItem.h"

#include "platform/Dispatch.h"
#include "removal/RemoveDataCollector.h"
#include "removal/UnifiedFileRemover.h"

std::shared_ptr<RemoveDisplayFileItem> RemoveDisplayFileItem::initWithDelegate(
    std::shared_ptr<RemoveDisplayFileItemDelegate> delegate) {
    if (!delegate) return nullptr;
    return std::make_shared<RemoveDisplayFileItem>(std::move(delegate));
}

RemoveDisplayFileItem::RemoveDisplayFileItem(std::shared_ptr<RemoveDisplayFileItemDelegate> delegate)
    : RemoveDisplayItem(RemoveDisplayItemType(delegate->removeDisplayItemType())), _delegate(std::move(delegate)) {
    _cachedName = _delegate->removeDisplayName();
    _cachedPath = _delegate->removeDisplayPath();
    _cachedFileSize = _delegate->removeDisplayFileSize();
    _cachedRemoveData = _delegate->generateRemoveDataForSending();
    if (auto icon = _delegate->removeDisplayIcon()) _cachedIcon = *icon;
    else _cachedIcon = AppIcon{AppIcon::Kind::WorkspaceIconForFile, _cachedPath};
}

std::optional<std::string> RemoveDisplayFileItem::buildURL() const {
    if (_cachedPath.empty()) return std::nullopt;
    return _cachedPath;
}

// Removable just means the delegate has finished sizing the file, which is what the possibility
// checker waits for.
bool RemoveDisplayFileItem::isCanRemove() const { return _delegate->isRemoveDisplayFileSizeCalculated(); }

bool RemoveDisplayFileItem::isActuallyRemoved() const { return _delegate->removeDisplayCheckIsActuallyRemoved(); }

void RemoveDisplayFileItem::updateCachedSize() { _cachedFileSize = _delegate->removeDisplayFileSize(); }

void RemoveDisplayFileItem::enumerateRemovePairs(const PairBlock& block) {
    if (block) block(self(), std::shared_ptr<UnifiedRemoveItem>(self(), static_cast<UnifiedRemoveItem*>(this)));
}

void RemoveDisplayFileItem::enumerateFileURLs(const FileURLBlock& block) const {
    if (!block) return;
    // Reports the marked-as-removed flag and cached size rather than the file's current state; an
    // item with an empty path reports nothing.
    if (auto url = buildURL()) block(*url, isMarkedAsRemoved(), getCachedSize());
}

void RemoveDisplayFileItem::removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    // The cast recovers the derived pointer so the aliasing constructor can point at the
    // UnifiedRemoveFileItem base while sharing this object's ownership.
    auto item = std::dynamic_pointer_cast<RemoveDisplayFileItem>(self());
    UnifiedFileRemover::GetInstance().removeItemWithListener(
        std::shared_ptr<UnifiedRemoveFileItem>(item, static_cast<UnifiedRemoveFileItem*>(item.get())), listener);
}

void RemoveDisplayFileItem::onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>&) {
    if (!success) return;
    // Only what was fixed at creation is read here; the delegate and the
    // usage report are reached on the main queue.
    platform::mainQueue().async([delegate = _delegate, data = _cachedRemoveData] {
        delegate->onRemoveDisplayFileItemRemoved();
        if (data) RemoveDataCollector::shared().addData(*data);
    });
}
