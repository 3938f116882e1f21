/*
 * Keeps one process-wide manager that owns the remains and extensions trackers, in that order.
 * They share one serial queue and a storage folder under Application Support. Creating the manager
 * installs a scan service that forwards reset and update requests back to the shared instance.
 * Updates walk the trackers one at a time, and each starts only when the previous tracker's
 * completion arrives on the main queue.
 */
#include "tracking/ContentTrackerManager.h"

#include <mutex>

#include "catalogue/ScanServices.h"
#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"
#include "platform/FileManager.h"
#include "platform/Root.h"
#include "tracking/ContentTracker.h"
#include "tracking/ExtensionsContentTrackingBehaviour.h"
#include "tracking/RemainsContentTrackingBehaviour.h"
#include "tracking/TrackedContentFormat.h"

namespace {

// Guarded by mutex. manager is null until the first sharedInstance call, and again after
// resetForTesting.
struct ManagerState {
    std::mutex mutex;
    std::shared_ptr<ContentTrackerManager> manager;
};

ManagerState& managerState() {
    // A function-local static, so it is built on first use.
    static ManagerState state;
    return state;
}

// The tracking's share of a scan, through the shared manager.
class ScanService final : public ContentTrackerScanService {
public:
    // Each call goes through sharedInstance, so it reaches whichever manager exists then, making
    // one if none does.
    void resetInfo() override { ContentTrackerManager::sharedInstance().resetInfo(); }
    void updateInfoWithCompletion(std::function<void()> completion) override {
        ContentTrackerManager::sharedInstance().updateInfoWithCompletion(std::move(completion));
    }
};

// Tracker k's completion starts tracker k + 1; after the last (or from an
// index outside the list) the completion runs. The chain holds the trackers
// it visits, so it ends even when its manager is gone meanwhile.
void updateTrackersFrom(std::vector<std::shared_ptr<ContentTracker>> trackers, size_t index,
                        std::function<void()> completion) {
    if (index >= trackers.size()) {
        if (completion) completion();
        return;
    }
    // Taken as its own copy because the lambda below moves the vector away.
    auto tracker = trackers[index];
    tracker->updateContentWithCompletion(
        [trackers = std::move(trackers), index, completion = std::move(completion)]() mutable {
            updateTrackersFrom(std::move(trackers), index + 1, std::move(completion));
        });
}

}  // namespace

ContentTrackerManager& ContentTrackerManager::sharedInstance() {
    auto& state = managerState();
    std::shared_ptr<ContentTrackerManager> made;
    {
        std::lock_guard lock(state.mutex);
        // An existing manager is returned without installing the scan service again.
        if (state.manager) return *state.manager;
        state.manager = std::make_shared<ContentTrackerManager>();
        made = state.manager;
    }
    // Installed outside the lock and after the manager is stored, so only the call that created it
    // installs it.
    made->installInScan();
    return *made;
}

void ContentTrackerManager::resetForTesting() {
    auto& state = managerState();
    std::shared_ptr<ContentTrackerManager> old;
    {
        std::lock_guard lock(state.mutex);
        // Moved out under the lock so the next sharedInstance builds a fresh manager.
        old = std::move(state.manager);
    }
    ScanServices::setContentTracker(nullptr);
    // Drains the old manager's queued loads, updates and saves before its last reference goes.
    if (old) old->waitForTrackingQueueForTesting();
}

ContentTrackerManager::ContentTrackerManager()
    : m_queue(platform::DispatchQueue::createSerial(kQueueLabel)), m_trackersFolder(generateTrackersFolderURL()) {
    // The order here is the update order: remains first, then extensions.
    remainsContentTracker = addTrackerWithBehaviourWithName(std::make_shared<RemainsContentTrackingBehaviour>(),
                                                            tracked_content::kRemainsTrackerName);
    extensionsContentTracker = addTrackerWithBehaviourWithName(
        std::make_shared<ExtensionsContentTrackingBehaviour>(), tracked_content::kExtensionsTrackerName);
}

ContentTrackerManager::~ContentTrackerManager() = default;

void ContentTrackerManager::installInScan() { ScanServices::setContentTracker(std::make_shared<ScanService>()); }

std::optional<std::string> ContentTrackerManager::generateTrackersFolderURL() {
    auto dataFolder = PathsGenerator::GetInstance().buildApplicationFolderPathInApplicationSupport();
    if (!dataFolder) return std::nullopt;
    const std::string folder = platform::appendPathComponent(*dataFolder, tracked_content::kFolderName);
    // Checked without following links, so a link at that path counts as not a folder and is
    // removed.
    auto info = platform::fileInfoWithoutFlags(folder, /*followLinks=*/false);
    if (info && !info->isDirectory()) {
        (void)platform::removeItem(folder);
        info = std::nullopt;
    }
    // A failed creation is ignored here, and the second check below decides.
    if (!info) (void)platform::createDirectory(folder, true);
    // Only a real folder holds the files: never one reached through a link
    // or a file that could not be replaced.
    auto made = platform::fileInfoWithoutFlags(folder, /*followLinks=*/false);
    if (!made || !made->isDirectory()) return std::nullopt;
    return folder;
}

std::shared_ptr<ContentTracker> ContentTrackerManager::addTrackerWithBehaviourWithName(
    std::shared_ptr<ContentTrackingBehaviour> behaviour, std::string_view name) {
    // Without a folder the tracker gets no file, so it reads and writes nothing.
    std::optional<std::string> file;
    if (m_trackersFolder)
        file = platform::appendPathComponent(*m_trackersFolder,
                                             std::string(name) + "." + std::string(tracked_content::kFileExtension));
    auto tracker = ContentTracker::initWithTrackingBehaviourAndURL(std::move(behaviour), std::move(file), m_queue);
    m_trackers.push_back(tracker);
    return tracker;
}

void ContentTrackerManager::updateInfoWithCompletion(std::function<void()> completion) {
    updateInfoOfTrackerAtIndexWithCompletion(0, std::move(completion));
}

void ContentTrackerManager::updateInfoOfTrackerAtIndexWithCompletion(size_t index, std::function<void()> completion) {
    // Passes a copy of m_trackers, so a running chain visits only the trackers that existed when
    // it started.
    updateTrackersFrom(m_trackers, index, std::move(completion));
}

void ContentTrackerManager::resetInfo() {
    for (const auto& tracker : m_trackers) tracker->resetInfo();
}

std::shared_ptr<ContentInfo> ContentTrackerManager::remainsContentInfo() const {
    // Null when the behaviour is not a ContentInfo.
    return std::dynamic_pointer_cast<ContentInfo>(remainsContentTracker->info());
}

std::shared_ptr<ContentInfo> ContentTrackerManager::extensionsContentInfo() const {
    return std::dynamic_pointer_cast<ContentInfo>(extensionsContentTracker->info());
}

// An empty sync task returns only after everything queued before it has run.
void ContentTrackerManager::waitForTrackingQueueForTesting() const { m_queue->sync([] {}); }
