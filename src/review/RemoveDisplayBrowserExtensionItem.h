#pragma once

#include <memory>
#include <optional>
#include <string>

#include "review/RemoveDisplayExtensionSources.h"
#include "review/RemoveDisplayItem.h"

class SimpleFileTree;

// A browser extension in a run. The extension removes its own files, so it
// is the engine item; icon, name and size are taken once, when made.
class RemoveDisplayBrowserExtensionItem : public RemoveDisplayItem {
public:
    static std::shared_ptr<RemoveDisplayBrowserExtensionItem> initWithDecentralizedExtItem(
        std::shared_ptr<BrowserPluginExtRemoveDisplaySource> item);

    const std::shared_ptr<BrowserPluginExtRemoveDisplaySource>& browserPluginExtensionsItem() const {
        return _browserPluginExtensionsItem;
    }
    // A new list of the extension's files on each call.
    std::shared_ptr<SimpleFileTree> getCachedSimpleTree() const;

    bool isCanRemove() const override { return true; }
    bool isActuallyRemoved() const override { return _browserPluginExtensionsItem->isRemoved(); }
    std::optional<RemoveDisplayIcon> getCachedIcon() const override { return _icon; }
    std::string getCachedName() const override { return _name; }
    int64_t getCachedSize() const override { return _size; }
    void enumerateRemovePairs(const PairBlock& block) override;
    void enumerateFileURLs(const FileURLBlock& block) const override;

    explicit RemoveDisplayBrowserExtensionItem(std::shared_ptr<BrowserPluginExtRemoveDisplaySource> item);

private:
    std::shared_ptr<BrowserPluginExtRemoveDisplaySource> _browserPluginExtensionsItem;
    std::optional<RemoveDisplayIcon> _icon;
    std::string _name;
    int64_t _size = 0;
};
