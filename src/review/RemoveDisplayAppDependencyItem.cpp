/*
 * Wraps one found dependency item for the review list, copying its icon, name, path, type and file
 * tree at construction and its size once measured, so later reads don't go back to the item. Only
 * type 0 (a file) gets a real size and appears in enumerateFileURLs; other types cache 0 and an
 * empty display size.
 */
#include "review/RemoveDisplayAppDependencyItem.h"

#include "foundation/FileItemData.h"
#include "leftovers/SizeCalculation.h"

std::shared_ptr<RemoveDisplayAppDependencyItem> RemoveDisplayAppDependencyItem::initWithAppDependencyItem(
    std::shared_ptr<AppDependencyItem> item) {
    // A null item yields no display item; the size is cached right away only when the item has
    // already been measured.
    if (!item) return nullptr;
    auto displayItem = std::make_shared<RemoveDisplayAppDependencyItem>(std::move(item));
    if (displayItem->isCanRemove()) displayItem->updateCachedSize();
    return displayItem;
}

RemoveDisplayAppDependencyItem::RemoveDisplayAppDependencyItem(std::shared_ptr<AppDependencyItem> item)
    : RemoveDisplayItem(RemoveDisplayItemType::ApplicationFile), _item(std::move(item)) {
    _cachedIcon = _item->getIcon();
    _cachedName = _item->getName();
    _cachedPath = _item->getPath();
    _cachedDepItemType = _item->getType();
    if (const auto& data = _item->getFileItemData()) _cashedSimpleFileTree = data->subItems();
}

void RemoveDisplayAppDependencyItem::calculateSizeWithSizeCalculation(SizeCalculation& calculation) const {
    calculation.calculateWithHighPrioritySizeOfAppDependencyItem(_item);
}

bool RemoveDisplayAppDependencyItem::isCanRemove() const { return !_item->isNeedCalculateSize(); }

bool RemoveDisplayAppDependencyItem::isActuallyRemoved() const { return _item->checkIsRemovedByUser(); }

void RemoveDisplayAppDependencyItem::updateCachedSize() {
    // Once a display size is cached it is final, and every later call returns here.
    if (_cachedDisplaySize) return;
    if (isFile()) {
        // Never cache the "not yet measured" marker as a size.
        if (_item->isNeedCalculateSize()) return;
        _cachedSize = int64_t(_item->getSize());
        _cachedDisplaySize = _item->getDisplaySize();
        // The folder's contents are known once it has been sized.
        if (const auto& data = _item->getFileItemData(); data && !_cashedSimpleFileTree)
            _cashedSimpleFileTree = data->subItems();
    } else {
        // A Dock tile or login item caches 0 and an empty string, which also ends later updates.
        _cachedSize = 0;
        _cachedDisplaySize = "";
    }
}

void RemoveDisplayAppDependencyItem::enumerateRemovePairs(const PairBlock& block) {
    if (block) block(self(), _item);
}

void RemoveDisplayAppDependencyItem::enumerateFileURLs(const FileURLBlock& block) const {
    if (!block || !isFile()) return;
    // The size passed is the cached one, 0 while the file is not yet measured.
    block(_item->getUnifiedRemoveFileItemPath(), isMarkedAsRemoved(), getCachedSize());
}
