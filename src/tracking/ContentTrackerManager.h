#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ContentInfo;
class ContentTracker;
class ContentTrackingBehaviour;

namespace platform {
class DispatchQueue;
}

// The newest-items tracking of the program: the remains tracker and the
// extensions tracker, with their files in the folder "ContentInfo" of the
// program's data folder (the format is described in TrackedContentFormat.h)
// and the one serial queue "com.quorvel.contenttracking" they share. When it
// is made it takes its place in the scan: a scan resets the trackers when it
// starts and updates them, one after the other, before it finishes.
//
// Main thread.
class ContentTrackerManager {
public:
    static constexpr const char* kQueueLabel = "com.quorvel.contenttracking";

    // Made on first use and kept for the run.
    static ContentTrackerManager& sharedInstance();
    // Tests: waits for the tracking queue's work, then forgets the manager,
    // as a new launch would; the scan goes back to its stand-in until the
    // next sharedInstance().
    static void resetForTesting();

    // Updates the trackers one after the other (remains, then extensions);
    // the completion runs on the main queue after the last.
    void updateInfoWithCompletion(std::function<void()> completion);
    // Every tracker forgets its newest items.
    void resetInfo();

    std::shared_ptr<ContentInfo> remainsContentInfo() const;
    std::shared_ptr<ContentInfo> extensionsContentInfo() const;

    // The folder of the files; nothing when the data folder is unknown or no
    // folder can stand there.
    const std::optional<std::string>& trackersFolder() const { return m_trackersFolder; }
    const std::vector<std::shared_ptr<ContentTracker>>& trackers() const { return m_trackers; }
    // Tests: runs every block queued on the tracking queue so far.
    void waitForTrackingQueueForTesting() const;

    ContentTrackerManager();
    ~ContentTrackerManager();

private:
    // The data folder's "ContentInfo": anything else standing there (a link
    // itself, never its target) is replaced by a folder.
    static std::optional<std::string> generateTrackersFolderURL();
    std::shared_ptr<ContentTracker> addTrackerWithBehaviourWithName(std::shared_ptr<ContentTrackingBehaviour> behaviour,
                                                                    std::string_view name);
    void updateInfoOfTrackerAtIndexWithCompletion(size_t index, std::function<void()> completion);
    void installInScan();

    std::shared_ptr<platform::DispatchQueue> m_queue;
    std::optional<std::string> m_trackersFolder;
    std::vector<std::shared_ptr<ContentTracker>> m_trackers;
    std::shared_ptr<ContentTracker> remainsContentTracker;
    std::shared_ptr<ContentTracker> extensionsContentTracker;
};
