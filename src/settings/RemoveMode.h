#pragma once

#include <cstdint>

// How the privileged route moves files to the Trash: through Finder (after
// the Finder confirmation alert) or with the root shell function.
enum class RemoveMode : int64_t {
    finder = 0,
    shell = 1,
};
