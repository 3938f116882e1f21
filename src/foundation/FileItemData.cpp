/*
 * Keeps the facts of one tree node as they become known. The size arrives once through
 * onSizeCalculated and is stored atomically. The dates are read from the node's path when asked
 * for. The sized entry list is swapped in whole under the mutex. The node is held weakly, so a
 * record whose node is gone answers no dates.
 */
#include "foundation/FileItemData.h"

#include <utility>

#include "foundation/DateUtils.h"
#include "foundation/FileItem.h"
#include "foundation/SimpleFileTree.h"

FileItemData::FileItemData(const std::shared_ptr<FileItem>& item) : m_pItem(item) {}

void FileItemData::setListener(const std::shared_ptr<FileItemSizeCalculationListener>& listener) {
    std::lock_guard lock(m_mutex);
    m_pListener = listener;
}

void FileItemData::onSizeCalculated(uint64_t bytes) {
    uint64_t expected = kSizeNotCalculated;
    // The exchange succeeds only while the size is still the sentinel, so of two racing reports
    // just one stores the size and notifies.
    if (!m_nSize.compare_exchange_strong(expected, bytes)) return;  // already known
    // The listener is taken under the lock but called after it is released. The callback may
    // therefore call setListener or subItems without locking the non-recursive mutex twice.
    std::shared_ptr<FileItemSizeCalculationListener> listener;
    {
        std::lock_guard lock(m_mutex);
        listener = m_pListener.lock();
    }
    if (listener) listener->onFileItemSizeCalculated();
}

std::shared_ptr<const SimpleFileTree> FileItemData::subItems() const {
    std::lock_guard lock(m_mutex);
    return _subItems;
}

void FileItemData::setSubItems(std::shared_ptr<const SimpleFileTree> subItems) {
    std::lock_guard lock(m_mutex);
    _subItems = std::move(subItems);
}

std::optional<platform::TimePoint> FileItemData::getCreationDate() {
    {
        std::lock_guard lock(m_mutex);
        if (m_pCreationDate) return m_pCreationDate;
    }
    // The path is read outside the lock, so two callers may both read it; the first non-empty date
    // stored wins. A failed read leaves the field empty, so the next call tries again.
    auto item = getFileItem();
    if (!item) return std::nullopt;
    auto date = filesCreationDate(item->buildFullPath());
    std::lock_guard lock(m_mutex);
    if (date && !m_pCreationDate) m_pCreationDate = date;
    return m_pCreationDate;
}

std::optional<platform::TimePoint> FileItemData::getLastAccessDate() {
    {
        std::lock_guard lock(m_mutex);
        if (m_pLastAccessDate) return m_pLastAccessDate;
    }
    auto item = getFileItem();
    if (!item) return std::nullopt;
    auto date = filesLastAccessDate(item->buildFullPath());
    std::lock_guard lock(m_mutex);
    if (date && !m_pLastAccessDate) m_pLastAccessDate = date;
    return m_pLastAccessDate;
}

int64_t FileItemData::countOfFolders() const {
    auto tree = subItems();
    auto item = getFileItem();
    return (tree ? tree->countOfFolders() : 0) + (item && item->isDir() ? 1 : 0);
}

int64_t FileItemData::countOfFiles() const {
    auto tree = subItems();
    auto item = getFileItem();
    return (tree ? tree->countOfFiles() : 0) + (item && item->isDir() ? 0 : 1);
}
