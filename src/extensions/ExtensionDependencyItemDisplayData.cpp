/*
 * Answers each question a removal run's file row asks by forwarding it to the held dependency
 * item, so name, path, size, removed state and removal record always reflect the item's current
 * values.
 */
#include "extensions/ExtensionDependencyItemDisplayData.h"

#include "extensions/ExtensionDependencyItem.h"

std::string ExtensionDependencyItemDisplayData::removeDisplayName() const { return m_item->removeDisplayName(); }
std::string ExtensionDependencyItemDisplayData::removeDisplayPath() const { return m_item->path(); }
// The unsigned byte count is cast to the signed width the row expects.
int64_t ExtensionDependencyItemDisplayData::removeDisplayFileSize() const { return int64_t(m_item->fileSize()); }
bool ExtensionDependencyItemDisplayData::isRemoveDisplayFileSizeCalculated() const {
    return m_item->isFileSizeCalculated();
}
bool ExtensionDependencyItemDisplayData::removeDisplayCheckIsActuallyRemoved() const { return m_item->isRemoved(); }
void ExtensionDependencyItemDisplayData::onRemoveDisplayFileItemRemoved() { m_item->onRemoveDisplayFileItemRemoved(); }
std::optional<RemovedItemDataCollected> ExtensionDependencyItemDisplayData::generateRemoveDataForSending() const {
    return m_item->generateRemoveDataForSending();
}
