#pragma once

// Finds the program's own bundle (the .app around the executable, which stays
// visible at its real path under any BRISQO_ROOT) and names the Qt
// application after its Info.plist: CFBundleName and CFBundleShortVersionString.
// Call once the application object exists.
void adoptMainBundleIdentity();
