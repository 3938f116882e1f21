/*
 * A process-wide status history whose vector is touched only on one serial queue; writes are
 * queued, and reads wait behind them.
 */
#include "leftovers/AppReport.h"

AppReport& AppReport::shared() {
    // The instance is never destroyed, so writers that run late never reach a destroyed object.
    static AppReport* instance = new AppReport;  // lives for the run
    return *instance;
}

AppReport::AppReport() : queue(platform::DispatchQueue::createSerial("AppReport")) {}

void AppReport::updateStatus(std::string status) {
    queue->async([this, status = std::move(status)]() mutable { statusHistory.push_back(std::move(status)); });
}

void AppReport::clearStatusHistory() {
    queue->async([this] { statusHistory.clear(); });
}

std::vector<std::string> AppReport::buildStatusHistory() {
    std::vector<std::string> copy;
    queue->sync([&] { copy = statusHistory; });
    return copy;
}
