/*
 * Builds the review row of one application entry from a factory. Its files, with nulls and repeats
 * dropped, become one sub-item each, and a cached remove list puts bundles before the other files.
 * cacheInfo fills name, icon, count and leftover flag once, then retries the size until the
 * entry's container has finished sizing; enumerateRemovePairs refreshes that cache only while the
 * entry is still in its list.
 */
#include "review/RemoveDisplayAppItem.h"

#include <unordered_set>

#include "catalogue/AppsList.h"
#include "foundation/FileItemData.h"
#include "foundation/SimpleFileTree.h"
#include "foundation/StringUtils.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyItem.h"
#include "leftovers/DepFileItem.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "leftovers/SizeCalculation.h"
#include "review/RemoveDisplayAppDependencyItem.h"
#include "review/RemoveDisplayAppItemFactory.h"

std::shared_ptr<RemoveDisplayItemRole> RemoveDisplayAppItemFactory::buildRemoveDisplayAppItem() const {
    return RemoveDisplayAppItem::initWithFactory(*this);
}

namespace {

// The entry's ticked files in the order the entry lists them. An entry that
// stands for "all of it" stands for exactly what is ticked, never for files
// the user unticked after choosing it.
std::vector<std::shared_ptr<AppDependencyItem>> tickedFilesOf(const AppsContainerPtr& entry) {
    std::vector<std::shared_ptr<AppDependencyItem>> files;
    auto list = entry ? entry->getDependencies() : nullptr;
    if (!list) return files;
    auto ticked = list->getRemoveList();
    // Matching by pointer and erasing on the first match means each ticked file is emitted once,
    // in list order; ticked files the list does not contain are dropped. E.g. ticked {B, A},
    // listed A, B, C gives A, B.
    std::unordered_set<const AppDependencyItem*> members;
    for (const auto& item : ticked) members.insert(item.get());
    list->iterateAllDependencyItemsWithBlock([&](const std::shared_ptr<AppDependencyItem>& item) {
        if (item && members.erase(item.get())) files.push_back(item);
    });
    return files;
}

}  // namespace

RemoveDisplayAppItem::RemoveDisplayAppItem(AppsContainerPtr item, RemoveDisplayAppItemRemoveType removeType)
    : RemoveDisplayItem(RemoveDisplayItemType::Application), _item(std::move(item)), _removeType(removeType) {}

std::shared_ptr<RemoveDisplayAppItem> RemoveDisplayAppItem::initWithFactory(
    const RemoveDisplayAppItemFactoryRole& factory) {
    auto appItem = std::make_shared<RemoveDisplayAppItem>(factory.item(), factory.type());
    // A list from the factory is used whenever present, even an empty one; only its absence falls
    // back to the ticked files.
    auto dependencies = factory.dependencies() ? *factory.dependencies() : tickedFilesOf(factory.item());
    std::vector<std::shared_ptr<AppDependencyItem>> bundles, others;
    std::unordered_set<const AppDependencyItem*> seen;
    for (const auto& dependency : dependencies) {
        // Repeats are skipped so each file gets one sub-item and one place in the remove list:
        // bundle X, file Y, bundle X gives X, Y.
        if (!dependency || !seen.insert(dependency.get()).second) continue;
        const auto& depFile = dependency->getDepFileItem();
        (depFile && depFile->isBundleDepItem() ? bundles : others).push_back(dependency);
        appItem->addDependency(dependency);
    }
    // Bundles go first; each group keeps the order it arrived in.
    appItem->_cachedRemoveList = std::move(bundles);
    appItem->_cachedRemoveList.insert(appItem->_cachedRemoveList.end(), others.begin(), others.end());
    appItem->cacheInfo();
    return appItem;
}

void RemoveDisplayAppItem::addDependency(const std::shared_ptr<AppDependencyItem>& item) {
    addSubItem(RemoveDisplayAppDependencyItem::initWithAppDependencyItem(item));
}

void RemoveDisplayAppItem::cacheInfo() {
    if (!_cachedName) {
        _cachedName = _item ? _item->displayName() : std::string();
        // Only the Uninstall type shows the entry's icon.
        if (_item && _removeType == RemoveDisplayAppItemRemoveType::Uninstall) _cachedIcon = _item->getIcon();
        // The count is the number of files plus every entry in each file's tree: two files, one a
        // folder of 10 entries, count 12.
        int64_t count = int64_t(_cachedRemoveList.size());
        for (const auto& dependency : _cachedRemoveList) {
            const auto& data = dependency->getFileItemData();
            if (auto tree = data ? data->subItems() : nullptr) count += tree->countOfItems();
        }
        _cachedCountOfDependencies = count;
        _cachedIsLeftover = _item && _item->isLeftover();
    }
    // This sits outside the one-time block, so each call retries the size until the container
    // reports it is sized.
    if (isCanRemove()) updateCachedSize();
}

DomainIdentifierPtr RemoveDisplayAppItem::getCachedId() const { return _item ? _item->domainIdentifier() : nullptr; }

bool RemoveDisplayAppItem::isRemovedAppItem() const {
    auto list = _item ? _item->getList() : nullptr;
    // A missing entry or list also counts as removed.
    return !list || !list->isContainsAppItem(_item);
}

void RemoveDisplayAppItem::calculateSizeWithSizeCalculation(SizeCalculation& calculation) const {
    if (_item) calculation.calculateWithHighPrioritySizeOfAppItem(_item);
}

bool RemoveDisplayAppItem::isCanRemove() const {
    auto container = _item ? _item->dependenciesContainer() : nullptr;
    return container && container->isSizeCalculated();
}

void RemoveDisplayAppItem::updateCachedSize() {
    RemoveDisplayItem::updateCachedSize();
    // Once a display size exists the size is fixed; files not yet measured add nothing to the sum.
    if (_cachedDisplaySize) return;
    uint64_t sum = 0;
    for (const auto& dependency : _cachedRemoveList)
        if (!dependency->isNeedCalculateSize()) sum += dependency->getSize();
    _cachedSize = int64_t(sum);
    _cachedDisplaySize = convertToStringFromFileSize(sum);
}

void RemoveDisplayAppItem::enumerateRemovePairs(const PairBlock& block) {
    // Once the entry has left its list the cache is not refreshed, so the row keeps what it
    // showed.
    if (!isRemovedAppItem()) cacheInfo();
    RemoveDisplayItem::enumerateRemovePairs(block);
}
