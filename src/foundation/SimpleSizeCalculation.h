#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <string_view>

#include "foundation/ObjectsProcessor.h"
#include "foundation/SimpleSizeCalculationTask.h"

// Measures the disk space of single paths in the background, four at a time,
// the most recently added waiting task first, and reports each result on the
// main queue. Sizes are allocated sizes (what the items take on disk).
class SimpleSizeCalculation : public ObjectProcessorDelegate,
                              public ObjectProcessorWorker,
                              public std::enable_shared_from_this<SimpleSizeCalculation> {
public:
    static constexpr int kCountOfWorkers = 4;

    static SimpleSizeCalculation& GetInstance();

    // Returns at once; nothing for no task.
    void addTask(const std::shared_ptr<SimpleSizeCalculationTask>& task);
    // Stops the pool: tasks still waiting are dropped unreported.
    void cancelAllTasks();

    void performWorkForObject(const std::any& object) override;
    // The allocated sizes of everything below the folder; folders whose link
    // count is above 1 are not walked.
    static uint64_t fastFolderSizeOfItemWithPath(std::string_view path);
    // The item's own allocated size; 0 when it cannot be read.
    static uint64_t sizeOfFile(std::string_view path);

    std::shared_ptr<ObjectProcessorWorker> createWorker() override { return shared_from_this(); }
    void onObjectsProcessorWorkBegin(ObjectsProcessor&) override {}
    void onObjectsProcessorWorkCompleted(ObjectsProcessor&) override {}

private:
    SimpleSizeCalculation() = default;
    static std::shared_ptr<SimpleSizeCalculation> make(int countOfWorkers);

    std::shared_ptr<ObjectsProcessor> m_pProcessor;
};
