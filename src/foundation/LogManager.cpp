/*
 * Keeps one current log at a time behind a mutex. beginLog saves any current log through endLog,
 * then asks the factory for an empty one, and deleteLog drops the current log unsaved. The lock is
 * held only to read or swap pointers, so a log's own save runs without it.
 */
#include "foundation/LogManager.h"

#include "foundation/WritableLog.h"

LogManager& LogManager::shared() {
    // Never deleted, so the reference stays valid even during static destruction.
    static LogManager* instance = new LogManager;  // lives for the process
    return *instance;
}

void LogManager::setLogFactory(std::shared_ptr<WritableLogFactory> factory) {
    std::lock_guard lock(m_mutex);
    m_factory = std::move(factory);
}

std::shared_ptr<WritableLogFactory> LogManager::factory() const {
    std::lock_guard lock(m_mutex);
    return m_factory;
}

std::shared_ptr<WritableLog> LogManager::currentLog() const {
    std::lock_guard lock(m_mutex);
    return m_currentLog;
}

void LogManager::beginLog() {
    if (currentLog()) endLog();
    auto maker = factory();
    auto log = maker ? maker->createEmptyLog() : nullptr;
    std::lock_guard lock(m_mutex);
    m_currentLog = std::move(log);
}

void LogManager::endLog() {
    std::shared_ptr<WritableLog> log;
    {
        std::lock_guard lock(m_mutex);
        log = std::move(m_currentLog);
        m_currentLog = nullptr;
    }
    if (log) save(log);
}

void LogManager::deleteLog() {
    std::lock_guard lock(m_mutex);
    m_currentLog = nullptr;
}

void LogManager::save(const std::shared_ptr<WritableLog>& log) {
    if (log) log->save();
}
