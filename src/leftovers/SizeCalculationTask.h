#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/Dispatch.h"
#include "platform/ListedFolders.h"

class DepFileItem;
class SimpleFileTree;
class SizeCalculationTask;

// Told of a task's result: the file and its size, or no file and 0 when the
// task was cancelled meanwhile.
class SizeCalculationTaskDelegate {
public:
    virtual ~SizeCalculationTaskDelegate() = default;
    virtual void onSizeCalculationTaskCompleteForDepFileItemWithSize(const std::shared_ptr<SizeCalculationTask>& task,
                                                                     const std::shared_ptr<DepFileItem>& depItem,
                                                                     uint64_t size) = 0;
};

// Measures one found file on disk: a file by its allocated size, a folder by
// the allocated sizes of everything below it, not descending into folders with
// a link count of 2 or more, and recording the entries met (outside packages)
// for the file's data record. The walk runs on the given queue and the result
// reaches the delegate on the main queue; a size already known or cached, and
// a small folder whose listings the scan kept, are reported at once, on the
// caller's queue: a queue hop would cost more than the measuring.
class SizeCalculationTask : public std::enable_shared_from_this<SizeCalculationTask> {
public:
    static std::shared_ptr<SizeCalculationTask> initWithWorkThread(std::shared_ptr<platform::DispatchQueue> queue);

    void calculateSizeOfItemWithDelegate(const std::shared_ptr<DepFileItem>& depItem,
                                         const std::shared_ptr<SizeCalculationTaskDelegate>& delegate);
    // The walk stops at its next entry and the task reports no file.
    void cancel();
    bool isCanceled() const;

    // The total allocated size of everything below the folder; entries are
    // added to the tree when one is given. 0 once the task is cancelled.
    uint64_t fastFolderSizeOfItemWithPathAndBuildFileTree(std::string_view path, SimpleFileTree* tree) const;
    // The same measure taken from the folder listings the scan's walks kept
    // (platform::ListedFolders), without reading the folders again; false
    // when a folder on the way was not kept, and the caller then walks.
    // Without a tree (a package) it does not wait for the file search.
    bool folderSizeFromKeptListings(std::string_view path, SimpleFileTree* tree, uint64_t& total) const;
    // The entries a report made at once went through (0 after a hop or a
    // cached size): what the caller spent on this task on its own queue.
    size_t entriesMeasuredAtOnce() const { return m_entriesMeasuredAtOnce; }
    // The largest folder, in entries, measured at once from kept listings.
    static constexpr size_t kMaxEntriesMeasuredAtOnce = 2048;
    // The allocated size of the item itself (a link is not followed).
    static uint64_t sizeOfFileIsSymbolicLink(std::string_view path, bool isSymbolicLink);

private:
    struct Private {};

public:
    SizeCalculationTask(Private, std::shared_ptr<platform::DispatchQueue> queue) : m_pThread(std::move(queue)) {}

private:
    void notifyAboutFinishCalculateDataWithSize(const std::shared_ptr<DepFileItem>& depItem, uint64_t size);
    // The measure of folderSizeFromKeptListings from listings already taken.
    void sizeFromListings(platform::ListedFolders::Listings listings, std::string_view path, SimpleFileTree* tree,
                          uint64_t& total) const;

    std::shared_ptr<platform::DispatchQueue> m_pThread;
    std::weak_ptr<SizeCalculationTaskDelegate> m_pDelegate;
    mutable std::mutex m_mutex;
    bool m_bIsTaskCanceled = false;
    size_t m_entriesMeasuredAtOnce = 0;
};
