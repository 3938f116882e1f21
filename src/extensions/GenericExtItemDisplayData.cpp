/*
 * Each call is passed straight to the held item, so a removal run's rows always read the item's
 * current icon, name, path, sizes and removed state at the moment they ask, never a copy taken
 * earlier.
 */
#include "extensions/GenericExtItemDisplayData.h"

#include "extensions/GenericExtItem.h"

std::optional<AppIcon> GenericExtItemDisplayData::removeDisplayIcon() const { return m_item->buildIcon(); }
std::string GenericExtItemDisplayData::removeDisplayName() const { return m_item->displayName(); }
// An item with no path to delete shows an empty path instead of failing.
std::string GenericExtItemDisplayData::removeDisplayPath() const { return m_item->pathToDelete().value_or(""); }
// The file row shows only the item's own file size; the grouping row further down shows the total
// that includes its dependency files.
int64_t GenericExtItemDisplayData::removeDisplayFileSize() const { return int64_t(m_item->fileSize()); }
bool GenericExtItemDisplayData::isRemoveDisplayFileSizeCalculated() const { return m_item->fileSizeCalculated(); }
bool GenericExtItemDisplayData::removeDisplayCheckIsActuallyRemoved() const { return m_item->isRemoved(); }
// The item acts only when it is gone and still in a group, and only once.
void GenericExtItemDisplayData::onRemoveDisplayFileItemRemoved() { m_item->notifyListenersThatItemRemoved(); }
std::optional<RemovedItemDataCollected> GenericExtItemDisplayData::generateRemoveDataForSending() const {
    return m_item->generateRemoveDataForSending();
}
std::optional<AppIcon> GenericExtItemDisplayData::buildIcon() const { return m_item->buildIcon(); }
std::string GenericExtItemDisplayData::name() const { return m_item->name(); }
int64_t GenericExtItemDisplayData::totalSize() const { return int64_t(m_item->totalSize()); }
bool GenericExtItemDisplayData::totalSizeCalculated() const { return m_item->totalSizeCalculated(); }
void GenericExtItemDisplayData::addRepresentationToRemoveDisplayInfo(RemoverDisplayInfoSink& info) {
    m_item->addRepresentationToRemoveDisplayInfo(info);
}
