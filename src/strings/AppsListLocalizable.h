#pragma once

#include <cstdint>
#include <string>

#include "strings/AppsListLocalizableEntries.h"

// Texts of the applications list and the category tabs' badge.
class AppsListLocalizable : public AppsListLocalizableEntries {
public:
    // By list sort value (0 size large to small, 1 size small to large, 2
    // name A to Z, 3 name Z to A, 4 date new to old, 5 date old to new, 6
    // selected, 7 newest): the sort button's label and the sort menu's item;
    // the empty text for any other value.
    static std::string sortLabelForValue(int64_t sortValue);
    static std::string sortMenuTitleForValue(int64_t sortValue);
    // By list filter: 0 all (applications or remains, after the screen),
    // 1 large and old; every other value is "selected".
    static std::string filterNameForValue(int64_t filter, bool remainsOnScreen);
    // By section type: 0 to 3 by size, 4 to 8 by date, 9 and 10 by
    // selection, 11 the newest items; any other type reads "unknown".
    static std::string sectionNameForType(int64_t sectionType);
};
