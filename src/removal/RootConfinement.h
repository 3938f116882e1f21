#pragma once

#include <string>
#include <string_view>
#include <vector>

// Knowledge-base scripts name macOS paths literally. Under a virtual root
// they run inside a private mount namespace in which only the root tree is
// writable: every other mount is made read-only there, so a path the script
// did not prefix with "${BRISQO_ROOT}" cannot change the machine.
//
// The confinement is a fixed bash program run inside `unshare`; its
// arguments are the root folder, the script file and the script's
// arguments. When the namespace cannot be set up it runs nothing and exits
// with kConfinementFailedStatus.
inline constexpr int kConfinementFailedStatus = 125;
std::string_view rootConfinementScript();

// The unshare command line for a process with these rights: a plain
// `--mount` for root, `--user --map-current-user --mount` for a user.
std::vector<std::string> confinementCommand(bool asRoot);
