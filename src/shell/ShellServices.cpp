#include "shell/ShellServices.h"

#include "catalogue/AppsListManager.h"

void ScanDriver::setDelegate(const std::shared_ptr<AppsListManagerDelegate>& delegate) {
    AppsListManager::GetInstance().setDelegate(delegate);
}
bool ScanDriver::isPossibleToRescan() { return AppsListManager::GetInstance().isPossibleToRescan(); }
void ScanDriver::rescan() { AppsListManager::GetInstance().rescan(); }
void ScanDriver::rescanForced() { AppsListManager::GetInstance().rescanForced(); }

ShellServices& ShellServices::shared() {
    static ShellServices services;
    return services;
}

void ShellServices::resetForTesting() { shared() = ShellServices(); }
