#pragma once

#include <memory>

#include "review/RemoveDisplayExtensionSources.h"

class BrowserPluginExtItem;

// A browser extension as its row in a removal run reads it: icon, name, total
// size and its files. It is also the run's engine item for the extension:
// the extension's files are removed with this object reported as the item,
// so the run finds its row again by it. Holds the extension.
class BrowserPluginExtItemDisplayData final : public BrowserPluginExtRemoveDisplaySource,
                                              public std::enable_shared_from_this<BrowserPluginExtItemDisplayData> {
public:
    explicit BrowserPluginExtItemDisplayData(std::shared_ptr<BrowserPluginExtItem> item) : m_item(std::move(item)) {}
    const std::shared_ptr<BrowserPluginExtItem>& item() const { return m_item; }

    std::optional<AppIcon> buildIcon() const override;
    std::string name() const override;
    int64_t totalSize() const override;
    bool totalSizeCalculated() const override;
    std::vector<ExtDependencyFileInfo> depItemsCopy() const override;
    bool isRemoved() const override;

    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override;
    void onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>& error) override;
    void onUnifiedRemoverPrepareForRemove(const std::shared_ptr<RemoveAccumulator>& accumulator) override;

private:
    std::shared_ptr<BrowserPluginExtItem> m_item;
};
