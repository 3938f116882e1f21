#pragma once

#include <string>

#include "strings/OverlayLocalizableEntries.h"

// Texts of the tutorial slides.
class OverlayLocalizable : public OverlayLocalizableEntries {
public:
    // The scan summary's own title, so the slide and the summary agree in
    // every language; this table has no entry that could override it.
    static std::string scanResultsTitle();
};
