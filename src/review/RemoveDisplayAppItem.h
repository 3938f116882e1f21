#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "review/RemoveDisplayItem.h"

class AppDependencyItem;
class RemoveDisplayAppItemFactoryRole;
class SizeCalculation;

// An application (or remains entry) in a run, with one sub-item per found
// file to remove. Names, icon, count and size are cached: the entry may
// leave its list during the run, and then the item keeps what it showed.
class RemoveDisplayAppItem : public RemoveDisplayItem {
public:
    // The factory's entry, remove type and files; without files, the entry's
    // ticked files in the order the entry lists them.
    static std::shared_ptr<RemoveDisplayAppItem> initWithFactory(const RemoveDisplayAppItemFactoryRole& factory);

    const AppsContainerPtr& appItem() const { return _item; }
    RemoveDisplayAppItemRemoveType removeType() const { return _removeType; }
    DomainIdentifierPtr getCachedId() const;
    int64_t getCachedDepsCount() const { return _cachedCountOfDependencies; }
    bool getCachedIsLeftover() const { return _cachedIsLeftover; }
    // The bundles first, then the other files.
    const std::vector<std::shared_ptr<AppDependencyItem>>& getCachedRemoveList() const { return _cachedRemoveList; }
    // Caches name, icon, count and leftover flag once; the size once the
    // entry's sizes are all known.
    void cacheInfo();
    // The entry is no longer in its list.
    bool isRemovedAppItem() const;
    // Queues the entry's files first in the size calculation.
    void calculateSizeWithSizeCalculation(SizeCalculation& calculation) const;

    bool isEmpty() const override { return getCachedDepsCount() == 0; }
    bool isCanRemove() const override;
    void updateCachedSize() override;
    std::optional<RemoveDisplayIcon> getCachedIcon() const override { return _cachedIcon; }
    std::string getCachedName() const override { return _cachedName.value_or(""); }
    int64_t getCachedSize() const override { return _cachedSize.value_or(0); }
    std::string getCachedDisplaySize() const override { return _cachedDisplaySize.value_or(""); }
    void enumerateRemovePairs(const PairBlock& block) override;

    RemoveDisplayAppItem(AppsContainerPtr item, RemoveDisplayAppItemRemoveType removeType);

private:
    void addDependency(const std::shared_ptr<AppDependencyItem>& item);

    AppsContainerPtr _item;
    RemoveDisplayAppItemRemoveType _removeType;
    std::vector<std::shared_ptr<AppDependencyItem>> _cachedRemoveList;
    std::optional<RemoveDisplayIcon> _cachedIcon;
    std::optional<std::string> _cachedName;
    std::optional<int64_t> _cachedSize;
    std::optional<std::string> _cachedDisplaySize;
    int64_t _cachedCountOfDependencies = 0;
    bool _cachedIsLeftover = false;
};
