#pragma once

#include "support/TempRoot.h"

// The program's bundle inside the root, holding the program's images as the
// build copies them into its bundle (every picture of resources/images in
// Contents/Resources), made the main bundle so that images are found by
// name as in the built program. Callers reset the main bundle when done.
inline constexpr const char* kProgramBundlePath = "/Applications/Brisqo Pro.app";
void useProgramBundleWithImages(const TempRoot& root);
