#pragma once

#include <memory>

#include "review/RemoveDisplayFileItemDelegate.h"

class ExtensionDependencyItem;

// One service file of an extension as its file row in a removal run reads
// it: an extension's file (type 2), shown with the file's own icon, its name
// with extension, path and size. Holds the file.
class ExtensionDependencyItemDisplayData final : public RemoveDisplayFileItemDelegate {
public:
    explicit ExtensionDependencyItemDisplayData(std::shared_ptr<ExtensionDependencyItem> item) : m_item(std::move(item)) {}

    int64_t removeDisplayItemType() const override { return 2; }
    std::optional<AppIcon> removeDisplayIcon() const override { return std::nullopt; }
    std::string removeDisplayName() const override;
    std::string removeDisplayPath() const override;
    int64_t removeDisplayFileSize() const override;
    bool isRemoveDisplayFileSizeCalculated() const override;
    bool removeDisplayCheckIsActuallyRemoved() const override;
    // The owning extension item drops the file.
    void onRemoveDisplayFileItemRemoved() override;
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

private:
    std::shared_ptr<ExtensionDependencyItem> m_item;
};
