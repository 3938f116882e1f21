#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "promotions/RemovedItemDataCollected.h"

// Keeps the usage records of the bundles removed during a run until the
// removed-applications report takes them.
class RemoveDataCollector {
public:
    void addData(RemovedItemDataCollected data);
    std::vector<RemovedItemDataCollected> collectedData() const;
    // Hands over the records collected so far and forgets them.
    std::vector<RemovedItemDataCollected> takeCollectedData();

private:
    mutable std::mutex m_mutex;
    std::vector<RemovedItemDataCollected> m_data;
};

// The process-wide sender of anonymous usage data. Only its collector of
// removed bundles exists so far; the reports themselves are sent elsewhere.
class ServerCommunication {
public:
    static ServerCommunication& shared();
    RemoveDataCollector& removeDataCollector() { return m_removeDataCollector; }

private:
    ServerCommunication() = default;
    RemoveDataCollector m_removeDataCollector;
};
