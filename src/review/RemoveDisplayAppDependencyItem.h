#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "leftovers/AppDependencyItem.h"
#include "review/RemoveDisplayItem.h"

class SimpleFileTree;
class SizeCalculation;

// One found file (or Dock tile, or login item) of an application in a run.
// Its engine item is the found-file item itself; only a file (not a Dock
// tile or login item) has a path and a size in the run's sums.
class RemoveDisplayAppDependencyItem : public RemoveDisplayItem {
public:
    static std::shared_ptr<RemoveDisplayAppDependencyItem> initWithAppDependencyItem(
        std::shared_ptr<AppDependencyItem> item);

    const std::shared_ptr<AppDependencyItem>& appDependencyItem() const { return _item; }
    // The entries found below the file when it was sized, or none.
    const std::shared_ptr<const SimpleFileTree>& getCashedSimpleFileTree() const { return _cashedSimpleFileTree; }
    const std::string& cachedPath() const { return _cachedPath; }
    // 0 file, 1 Dock icon, 2 login item.
    APP_DEPENDENCY_ITEM_TYPE cachedDepItemType() const { return _cachedDepItemType; }

    // Queues the file first in the size calculation.
    void calculateSizeWithSizeCalculation(SizeCalculation& calculation) const;

    bool isCanRemove() const override;
    bool isActuallyRemoved() const override;
    void updateCachedSize() override;
    std::optional<RemoveDisplayIcon> getCachedIcon() const override { return _cachedIcon; }
    std::string getCachedName() const override { return _cachedName; }
    int64_t getCachedSize() const override { return _cachedSize; }
    std::string getCachedDisplaySize() const override { return _cachedDisplaySize.value_or(""); }
    void enumerateRemovePairs(const PairBlock& block) override;
    void enumerateFileURLs(const FileURLBlock& block) const override;

    explicit RemoveDisplayAppDependencyItem(std::shared_ptr<AppDependencyItem> item);

private:
    bool isFile() const { return _cachedDepItemType == 0; }

    std::shared_ptr<AppDependencyItem> _item;
    std::optional<RemoveDisplayIcon> _cachedIcon;
    std::string _cachedName;
    std::string _cachedPath;
    APP_DEPENDENCY_ITEM_TYPE _cachedDepItemType = 0;
    std::shared_ptr<const SimpleFileTree> _cashedSimpleFileTree;
    int64_t _cachedSize = 0;
    std::optional<std::string> _cachedDisplaySize;
};
