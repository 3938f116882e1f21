/*
 * Base display item: a tree held by shared sub-item pointers, with a weak pointer back to the
 * parent. Aggregate answers such as removable, removed, error, count, files and remove pairs are
 * computed recursively from sub-items, and leaves override them.
 */
#include "review/RemoveDisplayItem.h"

#include <algorithm>

#include "foundation/StringUtils.h"

void RemoveDisplayItem::setIsMarkedAsRemoved(bool removed) {
    _isMarkedAsRemoved = removed;
    // The parent recomputes from all its children and marks itself in turn, so one change climbs
    // up to the root.
    if (auto parent = parentItem()) parent->updateIsMarkedAsRemovedState();
}

void RemoveDisplayItem::updateIsMarkedAsRemovedState() {
    if (!hasSubItems()) return;
    setIsMarkedAsRemoved(std::all_of(_subItems.begin(), _subItems.end(),
                                     [](const Ptr& item) { return item->isMarkedAsRemoved(); }));
}

void RemoveDisplayItem::addSubItem(const Ptr& item) {
    if (!item) return;
    // weak_from_this is empty unless this parent is owned by a shared_ptr; in that case the child
    // gets no parent.
    item->_parentItem = weak_from_this();
    _subItems.push_back(item);
}

bool RemoveDisplayItem::isParent(const Ptr& item) const {
    if (!item) return false;
    for (auto parent = parentItem(); parent; parent = parent->parentItem())
        if (parent == item) return true;
    return false;
}

bool RemoveDisplayItem::hasRemoveError() const {
    if (_removeError) return true;
    return std::any_of(_subItems.begin(), _subItems.end(), [](const Ptr& item) { return item->hasRemoveError(); });
}

bool RemoveDisplayItem::isActuallyRemoved() const {
    // A base item without sub-items answers false here and in isCanRemove. With sub-items, this
    // reads the marked flags, not the sub-items' own removed state.
    if (!hasSubItems()) return false;
    return std::all_of(_subItems.begin(), _subItems.end(), [](const Ptr& item) { return item->isMarkedAsRemoved(); });
}

bool RemoveDisplayItem::isCanRemove() const {
    if (!hasSubItems()) return false;
    return std::all_of(_subItems.begin(), _subItems.end(), [](const Ptr& item) { return item->isCanRemove(); });
}

void RemoveDisplayItem::updateCachedSize() {
    for (const auto& item : _subItems) item->updateCachedSize();
}

std::string RemoveDisplayItem::getCachedDisplaySize() const {
    return convertToStringFromFileSize(uint64_t(std::max<int64_t>(0, getCachedSize())));
}

void RemoveDisplayItem::enumerateRemovePairs(const PairBlock& block) {
    for (const auto& item : _subItems) item->enumerateRemovePairs(block);
}

int64_t RemoveDisplayItem::calculateCountOfUnifiedRemoveItems() const {
    // A leaf counts as one engine item and a parent sums its leaves, so two files and an extension
    // under one parent give 3.
    if (!hasSubItems()) return 1;
    int64_t count = 0;
    for (const auto& item : _subItems) count += item->calculateCountOfUnifiedRemoveItems();
    return count;
}

void RemoveDisplayItem::enumerateFileURLs(const FileURLBlock& block) const {
    for (const auto& item : _subItems) item->enumerateFileURLs(block);
}
