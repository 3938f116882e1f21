/*
 * Wraps a `JSONDataCollector` of removed-item records so that every access takes one mutex. The
 * report sender is stored under the same lock but is called outside it.
 */
#include "removal/RemoveDataCollector.h"

#include <utility>

// The lambda turns the collected array into the report document, so `buildJSON` gives nothing when
// there are no records.
RemoveDataCollector::RemoveDataCollector()
    : m_collector([](nlohmann::json records) -> std::optional<nlohmann::json> {
          // The document is the array itself; no records, no document.
          if (records.empty()) return std::nullopt;
          return records;
      }) {}

RemoveDataCollector& RemoveDataCollector::shared() {
    // The instance is never deleted, so it cannot be destroyed while a queue still reaches it at
    // exit.
    static auto* instance = new RemoveDataCollector;  // lives for the process: removal queues reach it
    return *instance;
}

void RemoveDataCollector::addData(RemovedItemDataCollected data) {
    std::lock_guard lock(m_mutex);
    m_collector.addData(std::move(data));
}

bool RemoveDataCollector::hasData() const {
    std::lock_guard lock(m_mutex);
    return m_collector.hasData();
}

void RemoveDataCollector::clearData() {
    std::lock_guard lock(m_mutex);
    m_collector.clearData();
}

std::optional<std::string> RemoveDataCollector::buildJSON() const {
    std::lock_guard lock(m_mutex);
    return m_collector.buildJSON();
}

std::vector<RemovedItemDataCollected> RemoveDataCollector::collectedData() const {
    std::lock_guard lock(m_mutex);
    std::vector<RemovedItemDataCollected> records;
    // Copies each stored record while the lock is held.
    for (const auto& [key, record] : m_collector.content) records.push_back(record);
    return records;
}

std::vector<RemovedItemDataCollected> RemoveDataCollector::takeCollectedData() {
    auto records = collectedData();
    clearData();
    return records;
}

// The sender is copied under the lock, so that a concurrent `setReportSender` cannot swap it out
// mid-call.
void RemoveDataCollector::sendCollectedRemovedData() {
    std::function<void()> sender;
    {
        std::lock_guard lock(m_mutex);
        sender = m_reportSender;
    }
    // Called outside the lock: the sender reads and empties the records.
    if (sender) sender();
}

void RemoveDataCollector::setReportSender(std::function<void()> sender) {
    std::lock_guard lock(m_mutex);
    m_reportSender = std::move(sender);
}
