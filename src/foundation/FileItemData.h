#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/Clock.h"

class FileItem;
class SimpleFileTree;

// Told once, when the size of a node becomes known.
class FileItemSizeCalculationListener {
public:
    virtual ~FileItemSizeCalculationListener() = default;
    virtual void onFileItemSizeCalculated() = 0;
};

// The size and date record of one folder-tree node: its size once
// calculated, its creation and last-access dates, and the flat list of the
// entries met while it was sized. The size is filled on a worker queue and
// read on the main queue, so the record is guarded; the entry list is handed
// over whole and not changed afterwards.
class FileItemData {
public:
    static constexpr uint64_t kSizeNotCalculated = UINT64_MAX;

    // initWithItem: — size unknown, no dates.
    explicit FileItemData(const std::shared_ptr<FileItem>& item);
    FileItemData(const FileItemData&) = delete;
    FileItemData& operator=(const FileItemData&) = delete;

    std::shared_ptr<FileItem> getFileItem() const { return m_pItem.lock(); }
    void setListener(const std::shared_ptr<FileItemSizeCalculationListener>& listener);

    // Bytes; kSizeNotCalculated until the size has been calculated.
    uint64_t getSize() const { return m_nSize.load(); }
    bool isNeedCalculateSize() const { return getSize() == kSizeNotCalculated; }
    bool isSizeCalculating() const { return isNeedCalculateSize(); }
    // Stores the first size reported and tells the listener; later reports are ignored.
    void onSizeCalculated(uint64_t bytes);

    std::shared_ptr<const SimpleFileTree> subItems() const;
    void setSubItems(std::shared_ptr<const SimpleFileTree> subItems);

    // Read from the node's path on the first request and kept; a date that
    // could not be read is tried again on the next request.
    std::optional<platform::TimePoint> getCreationDate();
    std::optional<platform::TimePoint> getLastAccessDate();

    // Folders and files among the entries met while sizing, plus the node itself.
    int64_t countOfFolders() const;
    int64_t countOfFiles() const;

private:
    std::atomic<uint64_t> m_nSize{kSizeNotCalculated};
    mutable std::mutex m_mutex;  // guards everything below
    std::optional<platform::TimePoint> m_pCreationDate;
    std::optional<platform::TimePoint> m_pLastAccessDate;
    std::weak_ptr<FileItem> m_pItem;
    std::weak_ptr<FileItemSizeCalculationListener> m_pListener;
    std::shared_ptr<const SimpleFileTree> _subItems;
};
