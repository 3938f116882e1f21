/*
 * Builds and holds the record that pairs a remover item with the path handed to a script and with
 * a file reference taken before the script runs. Each accessor reads or replaces its field under
 * the record's mutex, so the item, path and reference may be used from different threads.
 * currentPath asks the reference where the item is now.
 */
#include "removal/FinderRemoveDataInfo.h"

#include "removal/FinderRemoverItem.h"

// An item without a path, with an empty path, or whose path cannot be referenced gives no record,
// and collectRemoveDataInfos then counts that item as an error.
std::shared_ptr<FinderRemoveDataInfo> FinderRemoveDataInfo::buildUsing(const std::shared_ptr<FinderRemoverItem>& item) {
    if (!item || !item->path() || item->path()->empty()) return nullptr;
    auto reference = platform::FileReference::referenceForPath(*item->path());
    if (!reference) return nullptr;
    return std::make_shared<FinderRemoveDataInfo>(item, *item->path(), std::move(reference));
}

FinderRemoveDataInfo::FinderRemoveDataInfo(std::shared_ptr<FinderRemoverItem> item, std::string path,
                                           std::shared_ptr<platform::FileReference> referenceURL)
    : m_item(std::move(item)), m_path(std::move(path)), m_referenceURL(std::move(referenceURL)) {}

std::shared_ptr<FinderRemoverItem> FinderRemoveDataInfo::item() const {
    std::lock_guard lock(m_mutex);
    return m_item;
}

void FinderRemoveDataInfo::setItem(std::shared_ptr<FinderRemoverItem> item) {
    std::lock_guard lock(m_mutex);
    m_item = std::move(item);
}

std::string FinderRemoveDataInfo::path() const {
    std::lock_guard lock(m_mutex);
    return m_path;
}

void FinderRemoveDataInfo::setPath(std::string path) {
    std::lock_guard lock(m_mutex);
    m_path = std::move(path);
}

std::shared_ptr<platform::FileReference> FinderRemoveDataInfo::referenceURL() const {
    std::lock_guard lock(m_mutex);
    return m_referenceURL;
}

void FinderRemoveDataInfo::setReferenceURL(std::shared_ptr<platform::FileReference> referenceURL) {
    std::lock_guard lock(m_mutex);
    m_referenceURL = std::move(referenceURL);
}

// The reference is copied out under the lock, so the lookup itself runs without holding the mutex.
std::optional<std::string> FinderRemoveDataInfo::currentPath() const {
    auto reference = referenceURL();
    if (!reference) return std::nullopt;
    return reference->currentPath();
}
