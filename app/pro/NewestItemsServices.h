#pragma once

#include <cstdint>

// The newest remains and extensions in the program: makes the trackers,
// which take their place in the scan, and gives the remains and extensions
// tabs' badges the leftovers list's counter and the trackers' contents to
// save as seen. Main thread, before the first scan.
void installNewestItemsServices();

// The leftovers list's count of newest entries. Kept in a file of its own:
// the shell's counter interface shares the list's counter class name.
int64_t leftoversCountOfNewestItems();
void resetLeftoversCountOfNewestItems();
