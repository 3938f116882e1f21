/*
 * Keeps one process-wide support record behind a mutex, plus a cache of loaded folder trees by
 * path. GetIntance makes the record on first use. RecreateInstance empties the slot, so the next
 * GetIntance makes a fresh record, while callers that still hold the old reference keep using it.
 * The cache itself has no lock.
 */
#include "leftovers/DepSourceSupport.h"

#include "foundation/FileItem.h"

namespace {

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<DepSourceSupport>& instanceSlot() {
    static auto* instance = new std::shared_ptr<DepSourceSupport>;  // lives for the process: background queues use it until the end
    return *instance;
}

}  // namespace

std::shared_ptr<DepSourceSupport> DepSourceSupport::GetIntance() {
    std::lock_guard lock(instanceMutex());
    auto& slot = instanceSlot();
    if (!slot) slot = std::make_shared<DepSourceSupport>();
    return slot;
}

void DepSourceSupport::RecreateInstance() {
    std::lock_guard lock(instanceMutex());
    instanceSlot().reset();
}

std::shared_ptr<FileItem> DepSourceSupport::createOrGetCachedFileItemWithPathWithDeep(std::string_view path,
                                                                                     int32_t deep) {
    // A cached path returns its stored tree whatever depth is asked for now.
    if (auto it = m_arrCachedFileItems.find(path); it != m_arrCachedFileItems.end()) return it->second;
    auto tree = FileItem::createTreeForPathWithDeep(path, deep);
    // A null tree is not cached, so a missing path is tried again on the next call.
    if (tree) m_arrCachedFileItems.emplace(std::string(path), tree);
    return tree;
}
