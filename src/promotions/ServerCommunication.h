#pragma once

#include <functional>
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
    // The report of the bundles removed in a run, at the run's end. The
    // report itself is not built yet: the records stay collected.
    void sendCollectedRemovedData();
    // Tests: hears every call of sendCollectedRemovedData (none: nothing).
    void setSendObserverForTesting(std::function<void()> observer);

private:
    ServerCommunication() = default;
    RemoveDataCollector m_removeDataCollector;
    std::mutex m_observerMutex;
    std::function<void()> m_sendObserver;
};
