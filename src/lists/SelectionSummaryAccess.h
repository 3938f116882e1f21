#pragma once

#include <cstdint>

// The number of items ticked for removal, from the process's selection
// summary. Kept in its own file: the shell's service stand-ins and the
// catalogue do not share one translation unit.
int64_t countOfSelectedItemsForRemoval();
