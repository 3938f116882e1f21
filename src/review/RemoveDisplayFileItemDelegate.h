#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "leftovers/AppsContainer.h"
#include "removal/RemovedItemDataCollected.h"

// The data source of a file display item of a removal run: an extension, one
// of its service files, or a file the Trash watcher reported. Main thread,
// except that the item reads nothing from it off the main queue.
class RemoveDisplayFileItemDelegate {
public:
    virtual ~RemoveDisplayFileItemDelegate() = default;
    // 1 an application's file, 2 an extension (RemoveDisplayItemType).
    virtual int64_t removeDisplayItemType() const = 0;
    // Nothing: the workspace icon of the path.
    virtual std::optional<AppIcon> removeDisplayIcon() const = 0;
    virtual std::string removeDisplayName() const = 0;
    virtual std::string removeDisplayPath() const = 0;
    virtual int64_t removeDisplayFileSize() const = 0;
    virtual bool isRemoveDisplayFileSizeCalculated() const = 0;
    // What the item stands for is gone.
    virtual bool removeDisplayCheckIsActuallyRemoved() const = 0;
    // The file was removed by the run.
    virtual void onRemoveDisplayFileItemRemoved() = 0;
    // The usage record of the removed item, or none.
    virtual std::optional<RemovedItemDataCollected> generateRemoveDataForSending() const = 0;
};
