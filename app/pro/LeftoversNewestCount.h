#pragma once

#include <cstdint>

// The leftovers list's count of newest entries, for the remains tab's badge.
// Kept apart from the shell's services, whose counter interface shares the
// list's counter class name. Main thread.
int64_t leftoversCountOfNewestItems();
void resetLeftoversCountOfNewestItems();
