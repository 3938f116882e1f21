/*
 * Holds the process-lifetime singleton, its atomic cached home-folder answer, and a mutex-guarded
 * handler. Each update stores the answer, then calls the handler later on the main queue.
 */
#include "settings/DiskAccessRestoreManager.h"

#include "foundation/PathsGenerator.h"
#include "platform/Dispatch.h"

DiskAccessRestoreManager& DiskAccessRestoreManager::GetInstance() {
    static DiskAccessRestoreManager* instance = new DiskAccessRestoreManager;  // lives for the process
    return *instance;
}

void DiskAccessRestoreManager::resetForTesting() {
    auto& manager = GetInstance();
    // The flag is atomic, so it needs no lock; only the handler does.
    manager.m_isUserFolderAccessibleCachedValue = false;
    std::lock_guard lock(manager.m_mutex);
    manager.m_accessChangedHandler = nullptr;
}

std::string DiskAccessRestoreManager::getUserFolderPath() const { return PathsGenerator::GetInstance().getHomeDirectory(); }

void DiskAccessRestoreManager::updateIsUserFolderAccessibleCachedValue() {
    m_isUserFolderAccessibleCachedValue = isUserFolderAccessibleNotCachedValue();
    // Capturing this holds because the instance is never destroyed. The handler is copied under
    // the lock and run outside it, so a handler that sets a new handler cannot block on the same
    // mutex.
    platform::mainQueue().async([this] {
        std::function<void()> handler;
        {
            std::lock_guard lock(m_mutex);
            handler = m_accessChangedHandler;
        }
        if (handler) handler();
    });
}

void DiskAccessRestoreManager::setUserFolderAccessChangedHandler(std::function<void()> handler) {
    std::lock_guard lock(m_mutex);
    m_accessChangedHandler = std::move(handler);
}
