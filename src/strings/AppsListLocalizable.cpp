/*
 * Maps the applications list's sort, filter and section numbers to texts taken from the inherited
 * entries. Paired sort values share one button label, because the label does not show direction,
 * but each value has its own menu title.
 */
#include "strings/AppsListLocalizable.h"

// Example: 0 (large to small) and 1 (small to large) both read the size label.
std::string AppsListLocalizable::sortLabelForValue(int64_t sortValue) {
    switch (sortValue) {
        case 0:
        case 1: return sortLabelBySize();
        case 2:
        case 3: return sortLabelByName();
        case 4:
        case 5: return sortLabelByDate();
        case 6: return sortLabelBySelected();
        case 7: return sortLabelByNewest();
        default: return {};
    }
}

std::string AppsListLocalizable::sortMenuTitleForValue(int64_t sortValue) {
    switch (sortValue) {
        case 0: return sortMenuBySize_LargeToSmall();
        case 1: return sortMenuBySize_SmallToLarge();
        case 2: return sortMenuByName_AZ();
        case 3: return sortMenuByName_ZA();
        case 4: return sortMenuByDate_NewToOld();
        case 5: return sortMenuByDate_OldToNew();
        case 6: return sortMenuBySelected();
        case 7: return sortMenuByNewest();
        default: return {};
    }
}

// Any filter other than 0 and 1, negative ones included, reads as selected.
std::string AppsListLocalizable::filterNameForValue(int64_t filter, bool remainsOnScreen) {
    switch (filter) {
        case 0: return remainsOnScreen ? filterAllRemains() : filterAllApplications();
        case 1: return filterLargeAndOld();
        default: return filterSelected();
    }
}

// Sections 0 to 3 group by size and 4 to 8 by date; each number has its own entry.
std::string AppsListLocalizable::sectionNameForType(int64_t sectionType) {
    switch (sectionType) {
        case 0: return sectionLess10MB();
        case 1: return sectionLess100MB();
        case 2: return sectionLess1GB();
        case 3: return sectionMore1GB();
        case 4: return sectionToday();
        case 5: return sectionSevenDays();
        case 6: return sectionThirtyDays();
        case 7: return sectionThisYear();
        case 8: return sectionOverAYearAgo();
        case 9: return sectionSelected();
        case 10: return sectionNotSelected();
        case 11: return sectionNewest();
        // Never translated: no table holds it.
        default: return "unknown";
    }
}
