#pragma once

#include <memory>
#include <mutex>
#include <set>

#include "removal/BashTask.h"

class BashSudoLauncher;

// Keeps every task alive from its start to its end, and owns the run's one
// root command runner.
class BashTasksManager : public BashTaskListener, public std::enable_shared_from_this<BashTasksManager> {
public:
    static BashTasksManager& shared();
    static std::shared_ptr<BashTasksManager> sharedPtr();
    // Tests: the next shared() makes a new manager (and a new root runner).
    static void resetSharedForTesting();

    void run(const std::shared_ptr<BashTask>& task);
    const std::shared_ptr<BashSudoLauncher>& sudoLauncher() const { return m_sudoLauncher; }
    size_t runningTaskCount() const;

    void bashTaskDidStart(const std::shared_ptr<BashTask>& task) override;
    void bashTaskDidFinish(const std::shared_ptr<BashTask>& task) override;

    BashTasksManager();

private:
    mutable std::mutex m_mutex;
    std::set<std::shared_ptr<BashTask>> m_tasks;
    std::shared_ptr<BashSudoLauncher> m_sudoLauncher;
};
