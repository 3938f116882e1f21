#pragma once

#include <memory>
#include <optional>
#include <string>

#include "review/RemoveDisplayExtensionSources.h"
#include "review/RemoveDisplayItem.h"

// A login item of the extensions screen that is not sandboxed: it is taken
// out of the session's login items, not removed as a file. It removes itself.
class RemoveDisplayExtensionLoginItem : public RemoveDisplayItem,
                                        public virtual UnifiedRemoveLoginItem,
                                        public UnifiedRemoveItemInfoGenerator {
public:
    // None unless the item is a login item that is not sandboxed; the others
    // are shown as their files.
    static std::shared_ptr<RemoveDisplayExtensionLoginItem> createWithExtensionLoginItem(
        const std::shared_ptr<LoginItemExtRemoveDisplaySource>& item);

    const std::shared_ptr<LoginItemExtRemoveDisplaySource>& extensionLoginItem() const { return _item; }
    // The login item's executable, or none.
    std::optional<std::string> getExecutableURL() const;

    bool isCanRemove() const override { return true; }
    bool isActuallyRemoved() const override { return _item->isRemoved(); }
    std::optional<RemoveDisplayIcon> getCachedIcon() const override;
    std::string getCachedName() const override { return _item->name(); }
    std::string getCachedDisplaySize() const override { return ""; }
    void enumerateRemovePairs(const PairBlock& block) override;

    std::optional<SessionLoginItemRecord> getSessionLoginItemRecord() const override { return _item->loginItemRecord(); }
    std::string getUnifiedRemoveLoginItemName() const override { return _item->nonSandboxedLoginItemName(); }
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override;
    // From any queue; a success reaches the extension and the usage report on
    // the main queue, a failure changes nothing.
    void onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>& error) override;
    // Name, and the version and identifier of the bundle at the executable.
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

    explicit RemoveDisplayExtensionLoginItem(std::shared_ptr<LoginItemExtRemoveDisplaySource> item);

private:
    std::shared_ptr<LoginItemExtRemoveDisplaySource> _item;
    std::optional<RemovedItemDataCollected> _cachedRemoveInfo;
    // The key of this item's usage records.
    RemoveDataSourceKey _sourceKey;
};
