#pragma once

#include <memory>

#include "removal/RemoverDisplayInfoSink.h"
#include "review/RemoveDisplayExtensionSources.h"
#include "review/RemoveDisplayFileItemDelegate.h"

class GenericExtItem;

// An extension item as a removal run's display items read it: the data of
// its file row (an extension, type 2: icon, name, path, own size, removed
// check, usage record), and of the row that groups it with its service
// files (name, icon, total size); and, as a selected extension, the
// item's part of a run and its size for the selection summary. Holds the
// item.
class GenericExtItemDisplayData final : public RemoveDisplayFileItemDelegate,
                                        public virtual ExtItemRemoveDisplaySource,
                                        public RemoveDisplayInfoRepresentable {
public:
    explicit GenericExtItemDisplayData(std::shared_ptr<GenericExtItem> item) : m_item(std::move(item)) {}
    const std::shared_ptr<GenericExtItem>& item() const { return m_item; }

    int64_t removeDisplayItemType() const override { return 2; }
    std::optional<AppIcon> removeDisplayIcon() const override;
    std::string removeDisplayName() const override;
    std::string removeDisplayPath() const override;
    int64_t removeDisplayFileSize() const override;
    bool isRemoveDisplayFileSizeCalculated() const override;
    bool removeDisplayCheckIsActuallyRemoved() const override;
    // The item announces that it is gone; its group drops it.
    void onRemoveDisplayFileItemRemoved() override;
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

    std::optional<AppIcon> buildIcon() const override;
    std::string name() const override;
    int64_t totalSize() const override;
    bool totalSizeCalculated() const override;

    void addRepresentationToRemoveDisplayInfo(RemoverDisplayInfoSink& info) override;

private:
    std::shared_ptr<GenericExtItem> m_item;
};
