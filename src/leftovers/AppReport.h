#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Dispatch.h"

// The scan status history: short lines that the steps of a scan append from
// whatever queue they run on, printed as the last section of the separation
// report. Every change runs on the history's own serial queue, so writers
// never wait.
class AppReport {
public:
    static AppReport& shared();
    AppReport();

    void updateStatus(std::string status);
    void clearStatusHistory();
    // Waits until every change scheduled before the call is applied, then
    // answers a copy, oldest line first. Never call from the history's queue.
    std::vector<std::string> buildStatusHistory();

private:
    std::shared_ptr<platform::DispatchQueue> queue;
    std::vector<std::string> statusHistory;  // touched only on `queue`
};
