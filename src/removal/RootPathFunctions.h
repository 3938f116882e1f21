#pragma once

#include <string_view>

// Bash functions of the scripts that run as root on the user's paths.
//
// brisqo_enter_parent PATH UID enters the folder of an absolute path one
// component at a time. Below a folder that UID owns, a component that is a
// symbolic link is refused, and every step is checked to land on the very
// entry it inspected, so a link planted after the scan cannot redirect the
// work. brisqo_in_place UID INDEX COMMAND... runs the command in a subshell
// on "./NAME" from inside the verified folder of ${brisqo_paths[INDEX]}.
std::string_view rootPathFunctions();
