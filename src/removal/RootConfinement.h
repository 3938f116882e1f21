#pragma once

#include <string>
#include <string_view>
#include <vector>

// Knowledge-base scripts name macOS paths literally. Under a virtual root
// they run confined to the tree: in mount and process namespaces of their
// own, the script's root is an empty, read-only file system that shows the
// tree, writable, at its own place (so "${BRISQO_ROOT}/..." paths work), the
// system's programs, libraries and settings read-only at their places, the
// other folders on its PATH (the command shims) and its own folder read-only,
// a few devices, and a process table of the namespace alone. A path outside
// the tree names nothing or nothing writable, and no process there lives in
// the machine's own root. The script runs without capabilities and cannot
// gain any (no new privileges); run by a user, the namespaces are set up
// under a user namespace that maps the user to root, and the script runs as
// the user again.
//
// The confinement is a fixed bash program run inside `unshare`; its
// arguments are the root folder, the script file and the script's
// arguments. When it cannot be set up it runs nothing and exits with
// kConfinementFailedStatus.
inline constexpr int kConfinementFailedStatus = 125;
std::string_view rootConfinementScript();

// The unshare command line for a process with these rights: new mount and
// process namespaces for root, inside a new user namespace that maps the
// user to root for a user.
std::vector<std::string> confinementCommand(bool asRoot);
