#pragma once

#include <memory>

#include "leftovers/LaunchdJobsOfRemovedFiles.h"
#include "leftovers/LockedFilesRemoveAlertManager.h"
#include "leftovers/PreremovalCloseAlertManager.h"

// What the items of one removal run register before anything is removed:
// the applications and browsers that must not run, the locked files, and the
// launchd jobs whose files go.
class RemoveAccumulator {
public:
    RemoveAccumulator()
        : m_preremoveAlertManager(std::make_shared<PreremovalCloseAlertManager>()),
          m_lockedFilesManager(std::make_shared<LockedFilesRemoveAlertManager>()) {}

    const std::shared_ptr<PreremovalCloseAlertManager>& preremoveAlertManager() const { return m_preremoveAlertManager; }
    const std::shared_ptr<LockedFilesRemoveAlertManager>& lockedFilesManager() const { return m_lockedFilesManager; }
    const std::shared_ptr<LaunchdJobsOfRemovedFiles>& launchdJobs() const { return m_launchdJobs; }

private:
    const std::shared_ptr<PreremovalCloseAlertManager> m_preremoveAlertManager;
    const std::shared_ptr<LockedFilesRemoveAlertManager> m_lockedFilesManager;
    const std::shared_ptr<LaunchdJobsOfRemovedFiles> m_launchdJobs = std::make_shared<LaunchdJobsOfRemovedFiles>();
};
