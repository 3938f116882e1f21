#pragma once

#include <memory>
#include <mutex>

class WritableLog;
class WritableLogFactory;

// The process-wide holder of the current log and of the factory that makes
// new ones. Callers serialise beginLog and endLog.
class LogManager {
public:
    static LogManager& shared();

    void setLogFactory(std::shared_ptr<WritableLogFactory> factory);
    std::shared_ptr<WritableLogFactory> factory() const;
    std::shared_ptr<WritableLog> currentLog() const;

    // Saves a current log first, then makes a fresh one with the factory.
    void beginLog();
    // Saves the current log and leaves none; nothing without one.
    void endLog();
    // Drops the current log without saving it.
    void deleteLog();
    void save(const std::shared_ptr<WritableLog>& log);

private:
    LogManager() = default;

    mutable std::mutex m_mutex;
    std::shared_ptr<WritableLogFactory> m_factory;
    std::shared_ptr<WritableLog> m_currentLog;
};
