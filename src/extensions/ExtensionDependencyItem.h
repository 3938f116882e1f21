#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/SimpleSizeCalculationTask.h"
#include "removal/RemovedItemDataCollected.h"
#include "removal/UnifiedRemoveItem.h"

class DepFileItem;
class ExtensionDependencyItem;
class FileItem;

// The extension item that owns dependency files.
class ExtensionDependencyItemParent {
public:
    virtual ~ExtensionDependencyItemParent() = default;
    virtual void onExtensionDependencyItemCalculatedSize(const std::shared_ptr<ExtensionDependencyItem>& item) = 0;
    virtual void onExtensionDependencyItemRemoved(const std::shared_ptr<ExtensionDependencyItem>& item) = 0;
};

// One service file of an extension item: a file the leftovers search found,
// measured in the background. Main thread.
class ExtensionDependencyItem : public SimpleSizeCalculationTaskListener,
                                public UnifiedRemoveItemInfoGenerator,
                                public std::enable_shared_from_this<ExtensionDependencyItem> {
public:
    // Starts measuring the file at once.
    static std::shared_ptr<ExtensionDependencyItem> initWithDepFileItemAndParent(
        std::shared_ptr<DepFileItem> item, const std::shared_ptr<ExtensionDependencyItemParent>& parent);
    ExtensionDependencyItem(std::shared_ptr<DepFileItem> item, std::weak_ptr<ExtensionDependencyItemParent> parent);

    const std::shared_ptr<DepFileItem>& item() const { return m_item; }
    std::shared_ptr<FileItem> fileItem() const;
    std::string path() const;
    uint64_t fileSize() const { return m_fileSize; }
    bool isFileSizeCalculated() const { return m_isFileSizeCalculated; }
    // Nothing is at the path any more (links not followed).
    bool isRemoved() const;

    void onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) override;

    // The found bundle's usage record; nothing for any other file.
    std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const override;

    // The file's name with its extension.
    std::string removeDisplayName() const;
    // The file was removed by a run: the owning item drops it.
    void onRemoveDisplayFileItemRemoved();
    // The file's row in a removal run.
    std::shared_ptr<class RemoveDisplayItem> buildRemoveDisplayItem();

private:
    void calculateSize();

    std::shared_ptr<DepFileItem> m_item;
    std::weak_ptr<ExtensionDependencyItemParent> m_parent;
    uint64_t m_fileSize = 0;
    bool m_isFileSizeCalculated = false;
};
