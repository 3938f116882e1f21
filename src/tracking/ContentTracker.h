#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tracking/ContentTrackingBehaviour.h"
#include "tracking/ContentTrackingData.h"

namespace platform {
class DispatchQueue;
}

// One tracked kind of item: its behaviour, its file, and the file's content
// while the program runs. The file is read once per run, before the first
// update; it is written only when the behaviour asks to save.
//
// Updates start on the main thread; loading, the comparison and saving run
// on the tracking queue; completions come back on the main queue.
class ContentTracker : public ContentTrackingBehaviourListener, public std::enable_shared_from_this<ContentTracker> {
public:
    // No file (storageURL absent): nothing is read or written.
    static std::shared_ptr<ContentTracker> initWithTrackingBehaviourAndURL(
        std::shared_ptr<ContentTrackingBehaviour> behaviour, std::optional<std::string> storageURL,
        std::shared_ptr<platform::DispatchQueue> queue);

    // Reads the file and hands it to the behaviour; the completion runs on
    // the main queue.
    void loadContentWithCompletion(std::function<void()> completion);
    // Main thread: loads first when not loaded yet; then collects, compares
    // on the queue, and calls the completion on the main queue after the
    // behaviour's results.
    void updateContentWithCompletion(std::function<void()> completion);
    void resetInfo();
    const std::shared_ptr<ContentTrackingBehaviour>& info() const { return trackingBehaviour; }
    const std::optional<std::string>& storageURL() const { return m_storageURL; }

    // Saves on the tracking queue and writes the file when the content changed.
    void onContentTrackingBehaviourNeedSave(ContentTrackingBehaviour& behaviour) override;

    ContentTracker(std::shared_ptr<ContentTrackingBehaviour> behaviour, std::optional<std::string> storageURL,
                   std::shared_ptr<platform::DispatchQueue> queue);

private:
    // Tracking queue.
    std::optional<std::string> readStorage() const;
    void writeStorageIfChanged();

    std::shared_ptr<ContentTrackingBehaviour> trackingBehaviour;
    std::shared_ptr<ContentTrackingData> contentData = std::make_shared<ContentTrackingData>();
    std::optional<std::string> m_storageURL;
    std::shared_ptr<platform::DispatchQueue> m_queue;
};
