/*
 * Groups an extension with its sub-items. It caches the extension's icon and name at construction
 * and its total size once measured. The paths of file sub-items are collected into a tree as they
 * are added.
 */
#include "review/RemoveDisplayGroupedExtensionItem.h"

#include <algorithm>

#include "foundation/SimpleFileTree.h"
#include "foundation/StringUtils.h"
#include "review/RemoveDisplayFileItem.h"

std::shared_ptr<RemoveDisplayGroupedExtensionItem> RemoveDisplayGroupedExtensionItem::initWithExtensionItemSubItems(
    std::shared_ptr<ExtItemRemoveDisplaySource> extItem, const std::vector<RemoveDisplayItemPtr>& subItems) {
    if (!extItem) return nullptr;
    auto grouped = std::make_shared<RemoveDisplayGroupedExtensionItem>(std::move(extItem));
    for (const auto& subItem : subItems) {
        // Null sub-items are skipped. Sub-items that are not file items, or have no path, are
        // still grouped but left out of the tree.
        if (!subItem) continue;
        grouped->addSubItem(subItem);
        if (auto file = std::dynamic_pointer_cast<RemoveDisplayFileItem>(subItem))
            if (auto url = file->buildURL()) grouped->_cachedFakeFileTree->addItemWithURLIsDirIsAlias(*url, false, false);
    }
    return grouped;
}

RemoveDisplayGroupedExtensionItem::RemoveDisplayGroupedExtensionItem(std::shared_ptr<ExtItemRemoveDisplaySource> extItem)
    : RemoveDisplayItem(RemoveDisplayItemType::Extension),
      _cachedFakeFileTree(std::make_shared<SimpleFileTree>()),
      _extItem(std::move(extItem)) {
    if (auto icon = _extItem->buildIcon()) _cachedIcon = *icon;
    _cachedName = _extItem->name();
}

bool RemoveDisplayGroupedExtensionItem::isCanRemove() const {
    if (!_extItem->totalSizeCalculated()) return false;
    // With no sub-items the calculated total is enough; otherwise every sub-item must be removable
    // too.
    return !hasSubItems() || RemoveDisplayItem::isCanRemove();
}

void RemoveDisplayGroupedExtensionItem::updateCachedSize() {
    // Sub-items are refreshed on every call, but the group's own size is set only once: after a
    // display string exists, later calls keep the first measured total.
    RemoveDisplayItem::updateCachedSize();
    // A size still being measured is never cached.
    if (_cachedDisplaySize || !_extItem->totalSizeCalculated()) return;
    _cachedSize = _extItem->totalSize();
    _cachedDisplaySize = convertToStringFromFileSize(uint64_t(std::max<int64_t>(0, _cachedSize)));
}
