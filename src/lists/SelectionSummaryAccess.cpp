/*
 * Returns the shared removal summary's selected-item count, or 0 when no summary is set.
 */
#include "lists/SelectionSummaryAccess.h"

#include "shell/ShellServices.h"

int64_t countOfSelectedItemsForRemoval() {
    auto summary = ShellServices::shared().removalSummary;
    return summary ? summary->countOfSelectedItems() : 0;
}
