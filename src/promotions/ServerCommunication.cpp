#include "promotions/ServerCommunication.h"

#include <utility>

void RemoveDataCollector::addData(RemovedItemDataCollected data) {
    std::lock_guard lock(m_mutex);
    m_data.push_back(std::move(data));
}

std::vector<RemovedItemDataCollected> RemoveDataCollector::collectedData() const {
    std::lock_guard lock(m_mutex);
    return m_data;
}

std::vector<RemovedItemDataCollected> RemoveDataCollector::takeCollectedData() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_data, {});
}

ServerCommunication& ServerCommunication::shared() {
    static auto* instance = new ServerCommunication;  // lives for the process: removal queues reach it
    return *instance;
}

void ServerCommunication::sendCollectedRemovedData() {
    std::function<void()> observer;
    {
        std::lock_guard lock(m_observerMutex);
        observer = m_sendObserver;
    }
    if (observer) observer();
}

void ServerCommunication::setSendObserverForTesting(std::function<void()> observer) {
    std::lock_guard lock(m_observerMutex);
    m_sendObserver = std::move(observer);
}
