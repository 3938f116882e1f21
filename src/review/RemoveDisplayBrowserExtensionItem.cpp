/*
 * Wraps a browser extension as a display item whose icon, name and size are copied from the source
 * once, at construction, while its file list and removed state are read from the source on each
 * call. The source is its own engine item, so removal pairs this item with it directly.
 */
#include "review/RemoveDisplayBrowserExtensionItem.h"

#include "foundation/SimpleFileTree.h"

std::shared_ptr<RemoveDisplayBrowserExtensionItem> RemoveDisplayBrowserExtensionItem::initWithDecentralizedExtItem(
    std::shared_ptr<BrowserPluginExtRemoveDisplaySource> item) {
    // A null source yields null rather than an item that would dereference it later.
    if (!item) return nullptr;
    return std::make_shared<RemoveDisplayBrowserExtensionItem>(std::move(item));
}

RemoveDisplayBrowserExtensionItem::RemoveDisplayBrowserExtensionItem(
    std::shared_ptr<BrowserPluginExtRemoveDisplaySource> item)
    : RemoveDisplayItem(RemoveDisplayItemType::Extension), _browserPluginExtensionsItem(std::move(item)) {
    if (auto icon = _browserPluginExtensionsItem->buildIcon()) _icon = *icon;
    _name = _browserPluginExtensionsItem->name();
    _size = _browserPluginExtensionsItem->totalSize();
}

std::shared_ptr<SimpleFileTree> RemoveDisplayBrowserExtensionItem::getCachedSimpleTree() const {
    auto tree = std::make_shared<SimpleFileTree>();
    // Each file goes into the tree as a plain entry, neither folder nor alias.
    for (const auto& file : _browserPluginExtensionsItem->depItemsCopy())
        tree->addItemWithURLIsDirIsAlias(file.path, false, false);
    return tree;
}

void RemoveDisplayBrowserExtensionItem::enumerateRemovePairs(const PairBlock& block) {
    if (block) block(self(), _browserPluginExtensionsItem);
}

void RemoveDisplayBrowserExtensionItem::enumerateFileURLs(const FileURLBlock& block) const {
    if (!block) return;
    for (const auto& file : _browserPluginExtensionsItem->depItemsCopy()) block(file.path, file.isRemoved, file.fileSize);
}
