#pragma once

#include <memory>
#include <optional>
#include <string>

#include "review/RemoveDisplayFileItemDelegate.h"
#include "review/RemoveDisplayItem.h"

// A file of a run that removes itself through the file remover: an
// extension's file or service file, or a file reported by the Trash watcher.
// Name, path, size and usage record are taken from the delegate when made.
class RemoveDisplayFileItem : public RemoveDisplayItem, public virtual UnifiedRemoveFileItem {
public:
    static std::shared_ptr<RemoveDisplayFileItem> initWithDelegate(std::shared_ptr<RemoveDisplayFileItemDelegate> delegate);

    const std::shared_ptr<RemoveDisplayFileItemDelegate>& delegate() const { return _delegate; }
    const std::string& getCachedPath() const { return _cachedPath; }
    // The path, or none when the delegate gave none.
    std::optional<std::string> buildURL() const;

    bool isCanRemove() const override;
    bool isActuallyRemoved() const override;
    void updateCachedSize() override;
    std::optional<RemoveDisplayIcon> getCachedIcon() const override { return _cachedIcon; }
    std::string getCachedName() const override { return _cachedName; }
    int64_t getCachedSize() const override { return _cachedFileSize; }
    void enumerateRemovePairs(const PairBlock& block) override;
    void enumerateFileURLs(const FileURLBlock& block) const override;

    std::string getUnifiedRemoveFileItemPath() const override { return _cachedPath; }
    void removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) override;
    // From any queue; a success reaches the delegate and the usage report on
    // the main queue, a failure changes nothing.
    void onUnifiedRemoveItemRemoveCompleted(bool success, const std::optional<platform::Error>& error) override;

    explicit RemoveDisplayFileItem(std::shared_ptr<RemoveDisplayFileItemDelegate> delegate);

private:
    std::shared_ptr<RemoveDisplayFileItemDelegate> _delegate;
    std::string _cachedName;
    std::string _cachedPath;
    std::optional<RemoveDisplayIcon> _cachedIcon;
    int64_t _cachedFileSize = 0;
    std::optional<RemovedItemDataCollected> _cachedRemoveData;
};
