#pragma once

#include <string_view>

// Bash text shared by the scripts that run as root on the user's paths.
//
// brisqo_file_operation OPERATION ARGUMENTS... asks the privileged helper's
// native file operations (RootFileOperations.h) for the work: "trash UID
// TRASH PATH...", "clear-flags schg|uchg PATH..." or "remove PATH...". They
// act by descriptor, so a link planted on the way after the scan cannot
// redirect the work; shell text could not promise that. Outside the helper
// the function refuses and fails.
std::string_view rootFileOperationFunction();
