/*
 * Runs size measurements on a pool of workers. make() hands the calculation to an ObjectsProcessor
 * as its delegate, and the processor then calls performWorkForObject for each queued task. Each
 * task's path is measured either as a file's allocated size or as the sum of the allocated sizes
 * below a folder. The result is stored in the task and reported to its listener on the main queue.
 */
#include "foundation/SimpleSizeCalculation.h"

#include "platform/Dispatch.h"
#include "platform/FileManager.h"

SimpleSizeCalculation& SimpleSizeCalculation::GetInstance() {
    // The shared_ptr is allocated and never freed, so shared_from_this works in createWorker and
    // the instance outlives static destruction.
    static auto* instance = new std::shared_ptr<SimpleSizeCalculation>(make(kCountOfWorkers));  // lives for the process
    return **instance;
}

std::shared_ptr<SimpleSizeCalculation> SimpleSizeCalculation::make(int countOfWorkers) {
    std::shared_ptr<SimpleSizeCalculation> calculation(new SimpleSizeCalculation);
    // Set only after the shared_ptr owns the object, so that shared_from_this inside createWorker
    // succeeds.
    calculation->m_pProcessor = ObjectsProcessor::create(countOfWorkers, calculation, true);
    return calculation;
}

void SimpleSizeCalculation::addTask(const std::shared_ptr<SimpleSizeCalculationTask>& task) {
    if (task) m_pProcessor->addObject(task);
}

void SimpleSizeCalculation::cancelAllTasks() { m_pProcessor->getController().stop(); }

void SimpleSizeCalculation::performWorkForObject(const std::any& object) {
    // Anything other than a task pointer, and a null task pointer, is ignored.
    const auto* held = std::any_cast<std::shared_ptr<SimpleSizeCalculationTask>>(&object);
    if (!held || !*held) return;
    std::shared_ptr<SimpleSizeCalculationTask> task = *held;
    bool isDirectory = false;
    uint64_t size = 0;
    // A missing path leaves size at 0, and that 0 is still stored and reported.
    if (platform::fileExists(task->itemPath, &isDirectory))
        size = isDirectory ? fastFolderSizeOfItemWithPath(task->itemPath) : sizeOfFile(task->itemPath);
    task->itemSize = size;
    if (task->listener) {
        // The task is captured by value, so it and its listener stay alive until the main-queue
        // call runs.
        platform::mainQueue().async([task] {
            if (task->listener) task->listener->onSimpleSizeCalculationTaskComplete(task);
        });
    }
}

uint64_t SimpleSizeCalculation::sizeOfFile(std::string_view path) {
    auto info = platform::fileInfoWithoutFlags(path, false);
    return info ? info->allocatedSize : 0;
}

uint64_t SimpleSizeCalculation::fastFolderSizeOfItemWithPath(std::string_view path) {
    uint64_t total = 0;
    // A folder adds nothing of its own: the listing's kind is enough for it.
    platform::DirectoryEnumerator::Options options;
    options.foldersByKind = true;
    platform::DirectoryEnumerator enumerator(path, options);
    while (auto item = enumerator.next()) {
        if (item->info.isDirectory()) {
            // A multiply linked folder would be counted twice, or walked forever.
            if (item->info.linkCount > 1) enumerator.skipDescendants();
            continue;
        }
        // Every entry that is not a folder adds its allocated size; two files of 4096 and 8192
        // bytes give 12288.
        total += item->info.allocatedSize;
    }
    return total;
}
