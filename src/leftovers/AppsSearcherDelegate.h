#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Dispatch.h"

class BundleIdItem;

// The receiver of the application search's results: the separation engine.
// The search calls every operation on the receiver's working queue.
class AppsSearcherDelegate {
public:
    virtual ~AppsSearcherDelegate() = default;
    virtual std::shared_ptr<platform::DispatchQueue> getWorkingQueue() = 0;
    virtual void onFoundAppsPaths(const std::vector<std::string>& paths) = 0;
    virtual void onFoundBundleIdItems(const std::vector<std::shared_ptr<BundleIdItem>>& items) = 0;
    virtual void onStartScanningPath(const std::string& path) = 0;
    virtual void onAppsSearchComplete() = 0;
};

// One application search, as the separation engine starts it for a full
// scan: it returns at once and reports to the delegate (held weakly) until it
// sends onAppsSearchComplete.
class AppsSearcher {
public:
    virtual ~AppsSearcher() = default;
    virtual void findAppsWithDelegate(const std::shared_ptr<AppsSearcherDelegate>& delegate) = 0;
};
