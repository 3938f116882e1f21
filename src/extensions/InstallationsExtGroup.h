#pragma once

#include "extensions/ExtGroupWithSpotlightSearch.h"

// The group of installation files (.pkg, .dmg, .ipa). Selecting them asks
// nothing.
class InstallationsExtGroup final : public ExtGroupWithSpotlightSearch {
public:
    using ExtGroupWithSpotlightSearch::ExtGroupWithSpotlightSearch;
    std::optional<ExtSelectionAlert> buildSelectionAlert() const override { return std::nullopt; }
};
