#pragma once

// The newest remains and extensions in the program: makes the trackers,
// which take their place in the scan, and gives the remains and extensions
// tabs' badges the leftovers list's counter and the trackers' contents to
// save as seen. Main thread, before the first scan.
void installNewestItemsServices();

