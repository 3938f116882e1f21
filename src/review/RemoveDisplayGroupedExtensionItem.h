#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "review/RemoveDisplayExtensionSources.h"
#include "review/RemoveDisplayItem.h"

class SimpleFileTree;

// An extension together with its service files: the files' display items
// followed by the extension's own, as sub-items. Removable once the
// extension's total size is known and every sub-item is.
class RemoveDisplayGroupedExtensionItem : public RemoveDisplayItem {
public:
    static std::shared_ptr<RemoveDisplayGroupedExtensionItem> initWithExtensionItemSubItems(
        std::shared_ptr<ExtItemRemoveDisplaySource> extItem, const std::vector<RemoveDisplayItemPtr>& subItems);

    const std::shared_ptr<ExtItemRemoveDisplaySource>& extItem() const { return _extItem; }
    // The files of the file sub-items.
    const std::shared_ptr<SimpleFileTree>& getCachedSimpleTree() const { return _cachedFakeFileTree; }

    bool isCanRemove() const override;
    void updateCachedSize() override;
    std::optional<RemoveDisplayIcon> getCachedIcon() const override { return _cachedIcon; }
    std::string getCachedName() const override { return _cachedName; }
    int64_t getCachedSize() const override { return _cachedSize; }
    std::string getCachedDisplaySize() const override { return _cachedDisplaySize.value_or(""); }

    explicit RemoveDisplayGroupedExtensionItem(std::shared_ptr<ExtItemRemoveDisplaySource> extItem);

private:
    std::optional<RemoveDisplayIcon> _cachedIcon;
    std::string _cachedName;
    int64_t _cachedSize = 0;
    std::optional<std::string> _cachedDisplaySize;
    std::shared_ptr<SimpleFileTree> _cachedFakeFileTree;
    std::shared_ptr<ExtItemRemoveDisplaySource> _extItem;
};
