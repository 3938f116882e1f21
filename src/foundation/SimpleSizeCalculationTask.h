#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class SimpleSizeCalculationTask;

class SimpleSizeCalculationTaskListener {
public:
    virtual ~SimpleSizeCalculationTaskListener() = default;
    // On the main queue, once the size is known.
    virtual void onSimpleSizeCalculationTaskComplete(const std::shared_ptr<SimpleSizeCalculationTask>& task) = 0;
};

// One path to measure. The task keeps its listener alive until it was told.
class SimpleSizeCalculationTask {
public:
    SimpleSizeCalculationTask() = default;
    SimpleSizeCalculationTask(std::string itemPath, std::shared_ptr<SimpleSizeCalculationTaskListener> listener)
        : listener(std::move(listener)), itemPath(std::move(itemPath)) {}

    std::shared_ptr<SimpleSizeCalculationTaskListener> listener;
    std::string itemPath;
    // Bytes on disk; 0 until measured and for a missing path.
    std::atomic<uint64_t> itemSize{0};
};
