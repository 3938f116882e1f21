/*
 * Wraps one dependency file of an extension item and reports on it to the parent. The factory
 * builds the item and queues a background size task; the task's completion stores the size and
 * tells the parent. Removal runs reach the item through a display-data adapter, and a removal
 * notice from a run is forwarded to the parent as well. The parent is held weakly, so callbacks
 * that arrive after it is gone do nothing. Path, file item and removal record all come from the
 * wrapped DepFileItem, giving empty or null results when there is none.
 */
#include "extensions/ExtensionDependencyItem.h"

#include "extensions/ExtensionDependencyItemDisplayData.h"
#include "foundation/FileManagerUtils.h"
#include "foundation/SimpleSizeCalculation.h"
#include "leftovers/BundleDepFileItem.h"
#include "leftovers/DepFileItem.h"
#include "platform/Root.h"
#include "review/RemoveDisplayFileItem.h"

std::shared_ptr<ExtensionDependencyItem> ExtensionDependencyItem::initWithDepFileItemAndParent(
    std::shared_ptr<DepFileItem> item, const std::shared_ptr<ExtensionDependencyItemParent>& parent) {
    // The size task takes shared_from_this, so the item must already be owned by a shared_ptr
    // before measuring starts; that is why calculateSize runs here and not in the constructor.
    auto dependency = std::make_shared<ExtensionDependencyItem>(std::move(item), parent);
    dependency->calculateSize();
    return dependency;
}

ExtensionDependencyItem::ExtensionDependencyItem(std::shared_ptr<DepFileItem> item,
                                                 std::weak_ptr<ExtensionDependencyItemParent> parent)
    : m_item(std::move(item)), m_parent(std::move(parent)) {}

std::shared_ptr<FileItem> ExtensionDependencyItem::fileItem() const { return m_item ? m_item->getFileItem() : nullptr; }

std::string ExtensionDependencyItem::path() const { return m_item ? m_item->getPath() : std::string(); }

bool ExtensionDependencyItem::isRemoved() const {
    const std::string p = path();
    // An empty path counts as removed, so an item without a file never shows as still present.
    return p.empty() || !fileExistsWithoutTraversingSymbolicLinkAtPath(p);
}

void ExtensionDependencyItem::calculateSize() {
    SimpleSizeCalculation::GetInstance().addTask(std::make_shared<SimpleSizeCalculationTask>(path(), shared_from_this()));
}

void ExtensionDependencyItem::onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) {
    // A null task is recorded as size 0 but still marked calculated, so the parent is not left
    // waiting for this item.
    m_fileSize = task ? task->itemSize.load() : 0;
    m_isFileSizeCalculated = true;
    if (auto parent = m_parent.lock()) parent->onExtensionDependencyItemCalculatedSize(shared_from_this());
}

std::optional<RemovedItemDataCollected> ExtensionDependencyItem::generateRemoveDataForSending() const {
    // Only bundle dependencies carry a removal record; a plain DepFileItem or a null item yields
    // nothing.
    auto bundle = std::dynamic_pointer_cast<BundleDepFileItem>(m_item);
    if (!bundle) return std::nullopt;
    return bundle->generateRemoveDataForSending();
}

std::string ExtensionDependencyItem::removeDisplayName() const { return platform::lastPathComponent(path()); }

void ExtensionDependencyItem::onRemoveDisplayFileItemRemoved() {
    if (auto parent = m_parent.lock()) parent->onExtensionDependencyItemRemoved(shared_from_this());
}

std::shared_ptr<RemoveDisplayItem> ExtensionDependencyItem::buildRemoveDisplayItem() {
    return RemoveDisplayFileItem::initWithDelegate(std::make_shared<ExtensionDependencyItemDisplayData>(shared_from_this()));
}
