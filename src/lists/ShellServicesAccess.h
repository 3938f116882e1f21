#pragma once

#include <cstdint>

// The shell's process-wide services, as the applications list uses them.
// Kept in a file of their own: the shell's service stand-ins and the
// catalogue do not share one translation unit.

// The number of items ticked for removal, from the selection summary.
int64_t countOfSelectedItemsForRemoval();
// Starts a scan through the main window's scan driver.
void rescanThroughScanDriver();
