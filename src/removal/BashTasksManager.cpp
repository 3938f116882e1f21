/*
 * Holds the process-wide task manager, made on first use under a mutex, and a strong handle to
 * each task between its start and finish notices.
 */
#include "removal/BashTasksManager.h"

#include "removal/BashSudoLauncher.h"

namespace {
std::mutex g_sharedMutex;
std::shared_ptr<BashTasksManager> g_shared;
}  // namespace

BashTasksManager::BashTasksManager() : m_sudoLauncher(BashSudoLauncher::make()) {}

std::shared_ptr<BashTasksManager> BashTasksManager::sharedPtr() {
    std::lock_guard lock(g_sharedMutex);
    if (!g_shared) g_shared = std::make_shared<BashTasksManager>();
    return g_shared;
}

BashTasksManager& BashTasksManager::shared() { return *sharedPtr(); }

void BashTasksManager::resetSharedForTesting() {
    std::shared_ptr<BashTasksManager> old;
    {
        std::lock_guard lock(g_sharedMutex);
        // The old manager is released after the lock is let go, so its destruction never runs
        // under g_sharedMutex.
        old.swap(g_shared);
    }
}

void BashTasksManager::run(const std::shared_ptr<BashTask>& task) {
    // shared_from_this needs the manager to be owned by a shared_ptr, as sharedPtr() makes it; a
    // null task is ignored.
    if (task) task->start(shared_from_this());
}

size_t BashTasksManager::runningTaskCount() const {
    std::lock_guard lock(m_mutex);
    return m_tasks.size();
}

void BashTasksManager::bashTaskDidStart(const std::shared_ptr<BashTask>& task) {
    std::lock_guard lock(m_mutex);
    // The task's only strong owner while it runs is this set, until bashTaskDidFinish erases it.
    m_tasks.insert(task);
}

void BashTasksManager::bashTaskDidFinish(const std::shared_ptr<BashTask>& task) {
    std::lock_guard lock(m_mutex);
    m_tasks.erase(task);
}
