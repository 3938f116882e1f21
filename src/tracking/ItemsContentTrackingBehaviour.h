#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "tracking/ContentTrackingBehaviour.h"
#include "tracking/TrackedItem.h"

// The tracking of one kind of item: the items as last saved (previous
// content), the items the latest scan found (current content), and the
// difference, the newest items. A run that finds no saved list is a first
// start: everything found counts as new, and the whole list, not single
// entries, is shown as new until the user has seen it.
//
// The sets cross between the main thread and the tracking queue only as
// whole snapshots, never changed once handed over: the current content is
// set on the main thread and read on the queue, the previous content is
// replaced on the queue and read on the main thread.
class ItemsContentTrackingBehaviour : public ContentTrackingBehaviour, public ContentInfo {
public:
    void setListener(std::weak_ptr<ContentTrackingBehaviourListener> listener) override;
    // Main thread: no newest items, and not everything new.
    void resetInfo() override;
    // Main thread: the subclasses set the current content here.
    void collectInfoForUpdate() override {}
    // Tracking queue: the previous content from the loaded data.
    void preloadInfo(ContentTrackingData& data) override;
    // Tracking queue: the newest items, the current content less the
    // previous one.
    void updateInfo() override;
    // Tracking queue: the current content becomes the previous one and the
    // data's "content".
    void saveTo(ContentTrackingData& data) override;
    // Main thread: asks the listener to save when the content changed since
    // the last save, or on a first start.
    void saveContent() override;

    // The item a blob of the file stands for; nothing for none.
    virtual TrackedItemPtr buildItemFromData(const std::string& data) const;

    void setCurrentContent(TrackedItemsSnapshot content);
    void resetNewestItems();
    // Nothing until computed.
    TrackedItemsSnapshot newestItems() const;
    bool isAllItemsNewest() const;
    bool isFirstStart() const { return m_isFirstStart.load(); }
    TrackedItemsSnapshot currentContent() const;
    TrackedItemsSnapshot previousContent() const;

private:
    std::weak_ptr<ContentTrackingBehaviourListener> listener;
    std::atomic<bool> m_isFirstStart{true};
    mutable std::mutex m_mutex;
    TrackedItemsSnapshot m_previousContent = std::make_shared<const TrackedItemSet>();
    TrackedItemsSnapshot m_currentContent;
    TrackedItemsSnapshot m_newestItems;
    bool m_isAllItemsNewest = false;
};
