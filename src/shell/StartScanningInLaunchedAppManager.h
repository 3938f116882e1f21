#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/NotificationCenter.h"

// The started side of the start-up handshake between the maker's programs:
// after launch the program announces itself to the user's other programs
// and, for a few seconds, serves one request to start scanning. Main thread
// only; without a distributed notification centre nothing is said or heard.
class StartScanningInLaunchedAppManager {
public:
    static constexpr std::string_view kDidFinishLaunchingNotificationName =
        "com.quorvel.LaunchedAppDidFinishLaunching";
    static constexpr std::string_view kAskToStartScanningNotificationName =
        "com.quorvel.LaunchedAppAskToStartScanning";
    static constexpr double kListenDuration = 5.0;
    // This program's type in the handshake.
    static constexpr int32_t kThisAppType = 2;

    static StartScanningInLaunchedAppManager& shared();
    // A fresh instance (tests).
    static void resetForTesting();

    void setStartScaningBlock(std::function<void()> block) { startScaningBlock = std::move(block); }
    // Listens for a request with this type's identifier for kListenDuration
    // seconds, then posts the announcement.
    void appWithTypeDidFinishLaunching(int32_t type);
    static std::optional<std::string> startScanningIdentifierWithType(int32_t type);

    int32_t getLaunchedAppType() const { return launchedAppType; }

private:
    void subscribeToStartScanningForDuration(double duration);
    void startScanningNotificationHandler();

    int32_t launchedAppType = 0;
    std::function<void()> startScaningBlock;
    platform::ObserverToken m_observation;
};
