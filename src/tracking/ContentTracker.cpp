/*
 * Ties one behaviour to its storage file and a dispatch queue. Loading reads the file into
 * contentData and lets the behaviour preload from it. Updating resets and collects on the calling
 * thread, then compares on the queue. A save request from the behaviour copies its state into
 * contentData and writes the file only when the data is marked changed. Work posted to the queues
 * holds the tracker through shared_from_this, so the tracker lives until that work is done.
 */
#include "tracking/ContentTracker.h"

#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "tracking/TrackedContentFormat.h"

std::shared_ptr<ContentTracker> ContentTracker::initWithTrackingBehaviourAndURL(
    std::shared_ptr<ContentTrackingBehaviour> behaviour, std::optional<std::string> storageURL,
    std::shared_ptr<platform::DispatchQueue> queue) {
    // Registration happens after construction because only a finished shared_ptr can be handed to
    // the behaviour as its listener.
    auto tracker = std::make_shared<ContentTracker>(std::move(behaviour), std::move(storageURL), std::move(queue));
    if (tracker->trackingBehaviour) tracker->trackingBehaviour->setListener(tracker);
    return tracker;
}

ContentTracker::ContentTracker(std::shared_ptr<ContentTrackingBehaviour> behaviour,
                               std::optional<std::string> storageURL, std::shared_ptr<platform::DispatchQueue> queue)
    : trackingBehaviour(std::move(behaviour)), m_storageURL(std::move(storageURL)), m_queue(std::move(queue)) {}

std::optional<std::string> ContentTracker::readStorage() const {
    if (!m_storageURL) return std::nullopt;
    // Any read failure gives nullopt, and loadFromData receives that empty optional.
    auto data = platform::readFile(*m_storageURL, tracked_content::kMaxFileSize);
    if (!data.ok()) return std::nullopt;
    return std::move(*data);
}

void ContentTracker::loadContentWithCompletion(std::function<void()> completion) {
    m_queue->async([self = shared_from_this(), completion = std::move(completion)]() mutable {
        self->contentData->loadFromData(self->readStorage());
        if (self->trackingBehaviour) self->trackingBehaviour->preloadInfo(*self->contentData);
        if (completion) platform::mainQueue().async(std::move(completion));
    });
}

void ContentTracker::updateContentWithCompletion(std::function<void()> completion) {
    if (!contentData->isLoaded()) {
        loadContentWithCompletion([self = shared_from_this(), completion = std::move(completion)]() mutable {
            // A load always marks the data loaded, so this runs once.
            self->updateContentWithCompletion(std::move(completion));
        });
        return;
    }
    if (!trackingBehaviour) {
        if (completion) platform::mainQueue().async(std::move(completion));
        return;
    }
    // Reset and collection happen on the calling thread; only updateInfo moves onto the queue.
    trackingBehaviour->resetInfo();
    trackingBehaviour->collectInfoForUpdate();
    m_queue->async([self = shared_from_this(), completion = std::move(completion)]() mutable {
        self->trackingBehaviour->updateInfo();
        // After whatever the behaviour queued to the main queue.
        if (completion) platform::mainQueue().async(std::move(completion));
    });
}

void ContentTracker::resetInfo() {
    if (trackingBehaviour) trackingBehaviour->resetInfo();
}

void ContentTracker::onContentTrackingBehaviourNeedSave(ContentTrackingBehaviour& behaviour) {
    // Save requests from any behaviour other than this tracker's own are ignored.
    if (&behaviour != trackingBehaviour.get()) return;
    m_queue->async([self = shared_from_this()] {
        self->trackingBehaviour->saveTo(*self->contentData);
        self->writeStorageIfChanged();
    });
}

void ContentTracker::writeStorageIfChanged() {
    if (!contentData->isChanged()) return;
    const std::string archive = contentData->toData();
    contentData->removeChangedFlag();
    // An empty archive clears the flag but writes nothing, leaving the old file in place.
    if (!m_storageURL || archive.empty()) return;
    // A failed write leaves the old file; the next save tries again.
    (void)platform::writeFileAtomically(*m_storageURL, archive);
}
