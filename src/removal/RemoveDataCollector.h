#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "foundation/JSONDataCollector.h"
#include "removal/RemovedItemDataCollected.h"

// Keeps the usage records of the items removed since the last report (one
// per source key: a later record of an item replaces the earlier) until the
// removed-items report takes them. Filled on the main queue, read by the
// report; guarded by its own lock.
//
// The records are made by the removal engine and the lists whose items it
// removes; the report itself is sent by the usage reports of a higher
// library, which registers itself as the report sender when it is made
// (during start-up). Records made before that wait here.
class RemoveDataCollector {
public:
    RemoveDataCollector();
    // The one collector of the process.
    static RemoveDataCollector& shared();

    void addData(RemovedItemDataCollected data);
    bool hasData() const;
    void clearData();
    // The document of the removed-items report, the array of the records'
    // objects as compact JSON; nothing without records.
    std::optional<std::string> buildJSON() const;
    std::vector<RemovedItemDataCollected> collectedData() const;
    // Hands over the records collected so far and forgets them.
    std::vector<RemovedItemDataCollected> takeCollectedData();

    // At the end of a removal run: asks the report sender to report the
    // records collected so far. Without a sender the records wait for the
    // next request.
    void sendCollectedRemovedData();
    // The report sender (nullptr: none).
    void setReportSender(std::function<void()> sender);

private:
    mutable std::mutex m_mutex;
    JSONDataCollector<RemovedItemDataCollected> m_collector;
    std::function<void()> m_reportSender;
};
