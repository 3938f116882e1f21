/*
 * Presents a BrowserPluginExtItem as a removal run's display source: every read is passed on to
 * the held item, and removal is passed on with this object named as the reported item, so the
 * listener's callbacks lead back to this row. The object must already be owned by a shared_ptr
 * before removal starts, because removeItemWithListener calls shared_from_this.
 */
#include "extensions/BrowserPluginExtItemDisplayData.h"

#include "extensions/BrowserPluginExtItem.h"

std::optional<AppIcon> BrowserPluginExtItemDisplayData::buildIcon() const { return m_item->buildIcon(); }
std::string BrowserPluginExtItemDisplayData::name() const { return m_item->name(); }
int64_t BrowserPluginExtItemDisplayData::totalSize() const { return int64_t(m_item->totalSize()); }
bool BrowserPluginExtItemDisplayData::totalSizeCalculated() const { return m_item->totalSizeCalculated(); }

std::vector<ExtDependencyFileInfo> BrowserPluginExtItemDisplayData::depItemsCopy() const {
    std::vector<ExtDependencyFileInfo> files;
    // An item without a dependency list yields an empty vector; each file keeps its path, removed
    // state and size, in the item's order.
    for (const auto& dependency : m_item->depItemsCopy().value_or(std::vector<std::shared_ptr<ExtensionDependencyItem>>{}))
        files.push_back({dependency->path(), dependency->isRemoved(), int64_t(dependency->fileSize())});
    return files;
}

bool BrowserPluginExtItemDisplayData::isRemoved() const { return m_item->isRemoved(); }

void BrowserPluginExtItemDisplayData::removeItemWithListener(const std::shared_ptr<UnifiedRemoveItemListener>& listener) {
    // shared_from_this throws std::bad_weak_ptr if no shared_ptr owns this object yet.
    m_item->removeItemWithListenerReportingAs(listener, shared_from_this());
}

void BrowserPluginExtItemDisplayData::onUnifiedRemoveItemRemoveCompleted(bool success,
                                                                         const std::optional<platform::Error>& error) {
    m_item->onUnifiedRemoveItemRemoveCompleted(success, error);
}

void BrowserPluginExtItemDisplayData::onUnifiedRemoverPrepareForRemove(
    const std::shared_ptr<RemoveAccumulator>& accumulator) {
    m_item->onUnifiedRemoverPrepareForRemove(accumulator);
}
