/*
 * Implements the tracker steps for a set of items. preloadInfo loads the last saved list as the
 * previous set, and the subclass's collection replaces the current set. updateInfo takes the
 * difference as the newest items. saveContent asks the listener to persist, after which saveTo
 * writes the current set and makes it the previous one. One mutex guards the snapshots and the
 * listener.
 */
#include "tracking/ItemsContentTrackingBehaviour.h"

#include "platform/PropertyList.h"
#include "tracking/ContentTrackingData.h"
#include "tracking/TrackedContentFormat.h"

void ItemsContentTrackingBehaviour::setListener(std::weak_ptr<ContentTrackingBehaviourListener> l) {
    std::lock_guard lock(m_mutex);
    listener = std::move(l);
}

void ItemsContentTrackingBehaviour::resetInfo() { resetNewestItems(); }

void ItemsContentTrackingBehaviour::resetNewestItems() {
    std::lock_guard lock(m_mutex);
    m_newestItems = nullptr;
    m_isAllItemsNewest = false;
}

// The base builds nothing, so without an override every stored entry is dropped on preload.
TrackedItemPtr ItemsContentTrackingBehaviour::buildItemFromData(const std::string&) const { return nullptr; }

void ItemsContentTrackingBehaviour::preloadInfo(ContentTrackingData& data) {
    bool firstStart = true;
    auto content = std::make_shared<TrackedItemSet>();
    auto stored = data.objectForKey(tracked_content::kContentKey);
    // A missing key or a non-array value leaves firstStart true.
    if (const auto* array = stored ? stored->asArray() : nullptr) {
        // An array, even an empty one, is a list the user has seen.
        firstStart = false;
        for (const auto& element : *array) {
            const auto* blob = element.asData();
            // Non-data elements and blobs that cannot be rebuilt are skipped, and duplicates
            // collapse in the set.
            if (!blob) continue;
            if (auto item = buildItemFromData(blob->bytes)) content->insert(std::move(item));
        }
    }
    m_isFirstStart = firstStart;
    std::lock_guard lock(m_mutex);
    m_previousContent = std::move(content);
}

void ItemsContentTrackingBehaviour::updateInfo() {
    TrackedItemsSnapshot current, previous;
    {
        std::lock_guard lock(m_mutex);
        current = m_currentContent;
        previous = m_previousContent;
    }
    if (!current) return;
    const TrackedItemSet empty;
    const TrackedItemSet& before = previous ? *previous : empty;
    // Equal content keeps the earlier newest results.
    if (isSameTrackedContent(*current, before)) return;
    auto newest = std::make_shared<TrackedItemSet>();
    for (const auto& item : *current)
        if (!before.count(item)) newest->insert(item);
    // For example, with 5 items collected and none stored on a first start, newest is 5 and
    // current is 5, so everything counts as new.
    const bool allNewest = m_isFirstStart.load() && newest->size() >= current->size();
    std::lock_guard lock(m_mutex);
    m_newestItems = std::move(newest);
    m_isAllItemsNewest = allNewest;
}

void ItemsContentTrackingBehaviour::saveTo(ContentTrackingData& data) {
    TrackedItemsSnapshot current;
    {
        std::lock_guard lock(m_mutex);
        current = m_currentContent;
        // The saved content becomes the previous set, so the next updateInfo compares against it.
        if (current) m_previousContent = current;
    }
    if (!current) return;
    platform::PlistArray blobs;
    blobs.reserve(current->size());
    for (const auto& item : *current)
        if (auto blob = item->toData()) blobs.emplace_back(platform::PlistData{std::move(*blob)});
    // Clearing first drops any other keys from the file, and setObjectForKey then marks the data
    // changed.
    data.removeAllObjects();
    data.setObjectForKey(platform::PlistValue(std::move(blobs)), tracked_content::kContentKey);
}

void ItemsContentTrackingBehaviour::saveContent() {
    TrackedItemsSnapshot current, previous;
    std::shared_ptr<ContentTrackingBehaviourListener> l;
    {
        std::lock_guard lock(m_mutex);
        current = m_currentContent;
        previous = m_previousContent;
        l = listener.lock();
    }
    if (!current) return;
    const bool changed = !previous || !isSameTrackedContent(*current, *previous);
    // On a first start the save goes ahead even when nothing changed, so the first list is written
    // and first start ends.
    if (!changed && !m_isFirstStart.load()) return;
    m_isFirstStart = false;
    if (l) l->onContentTrackingBehaviourNeedSave(*this);
}

void ItemsContentTrackingBehaviour::setCurrentContent(TrackedItemsSnapshot content) {
    std::lock_guard lock(m_mutex);
    m_currentContent = std::move(content);
}

TrackedItemsSnapshot ItemsContentTrackingBehaviour::newestItems() const {
    std::lock_guard lock(m_mutex);
    return m_newestItems;
}

bool ItemsContentTrackingBehaviour::isAllItemsNewest() const {
    std::lock_guard lock(m_mutex);
    return m_isAllItemsNewest;
}

TrackedItemsSnapshot ItemsContentTrackingBehaviour::currentContent() const {
    std::lock_guard lock(m_mutex);
    return m_currentContent;
}

TrackedItemsSnapshot ItemsContentTrackingBehaviour::previousContent() const {
    std::lock_guard lock(m_mutex);
    return m_previousContent;
}
