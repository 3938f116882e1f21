/*
 * Runs the launched side of a start-up handshake over the distributed notification centre.
 * appWithTypeDidFinishLaunching records the program's type, starts listening for a start-scanning
 * request addressed to that type's identifier, and then posts the launch announcement. The first
 * request that arrives within the listen window ends the observation and runs the start-scanning
 * block.
 */
#include "shell/StartScanningInLaunchedAppManager.h"

#include <memory>
#include <mutex>

#include "platform/DistributedNotificationCenter.h"
#include "platform/Dispatch.h"

namespace {

std::unique_ptr<StartScanningInLaunchedAppManager>& instance() {
    // The heap holder is never destroyed, so the manager outlives static destruction and can be
    // replaced in tests.
    static auto* manager = new std::unique_ptr<StartScanningInLaunchedAppManager>;
    return *manager;
}

}  // namespace

StartScanningInLaunchedAppManager& StartScanningInLaunchedAppManager::shared() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (!instance()) instance().reset(new StartScanningInLaunchedAppManager);
    });
    return *instance();
}

void StartScanningInLaunchedAppManager::resetForTesting() {
    // shared runs first so its one-time setup is finished before the instance is replaced.
    shared();
    instance().reset(new StartScanningInLaunchedAppManager);
}

std::optional<std::string> StartScanningInLaunchedAppManager::startScanningIdentifierWithType(int32_t type) {
    // Types 1 to 4 each map to their own identifier; any other type, including the default 0, has
    // none.
    switch (type) {
        case 1: return "com.quorvel.ZelvaneIdentifierToStartScanning";
        case 2: return "com.quorvel.TrovikIdentifierToStartScanning";
        case 3: return "com.quorvel.MarlocqIdentifierToStartScanning";
        case 4: return "com.quorvel.PendrixIdentifierToStartScanning";
        default: return std::nullopt;
    }
}

void StartScanningInLaunchedAppManager::appWithTypeDidFinishLaunching(int32_t type) {
    // Stored first, because subscribeToStartScanningForDuration reads the type from this field.
    launchedAppType = type;
    auto center = platform::distributedNotificationCenter();
    const auto identifier = startScanningIdentifierWithType(type);
    // A type without an identifier would listen to every request: it says nothing.
    if (!center || !identifier) return;
    // Listening starts before the post, so a request sent in answer to the announcement finds the
    // observer already in place.
    subscribeToStartScanningForDuration(kListenDuration);
    center->postNotificationName(kDidFinishLaunchingNotificationName, *identifier);
}

void StartScanningInLaunchedAppManager::subscribeToStartScanningForDuration(double duration) {
    auto center = platform::distributedNotificationCenter();
    const auto identifier = startScanningIdentifierWithType(launchedAppType);
    if (!center || !identifier) return;
    m_observation = center->addObserver(std::string(kAskToStartScanningNotificationName), *identifier,
                                        [this] { startScanningNotificationHandler(); });
    // Ends exactly this observation, whatever came after it.
    std::weak_ptr<void> observation = m_observation;
    platform::mainQueue().after(duration, [this, observation] {
        // A live observation means this manager still holds it.
        auto current = observation.lock();
        // A manager replaced by resetForTesting is no longer the current instance, so its timer
        // returns without touching it.
        if (!current || instance().get() != this) return;
        // If a newer subscription was made since, m_observation holds that newer token and is
        // kept.
        if (current == m_observation) m_observation.reset();
    });
}

void StartScanningInLaunchedAppManager::startScanningNotificationHandler() {
    // The observation ends before the block runs, so one window serves a single request.
    m_observation.reset();
    if (startScaningBlock) startScaningBlock();
}
