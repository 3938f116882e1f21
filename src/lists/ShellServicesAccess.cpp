/*
 * Forwards to the shared shell services: the count is 0 without a removal summary, and a rescan
 * does nothing without a scan driver.
 */
#include "lists/ShellServicesAccess.h"

#include "shell/ShellServices.h"

int64_t countOfSelectedItemsForRemoval() {
    auto summary = ShellServices::shared().removalSummary;
    return summary ? summary->countOfSelectedItems() : 0;
}

void rescanThroughScanDriver() {
    if (auto driver = ShellServices::shared().scanDriver) driver->rescan();
}
