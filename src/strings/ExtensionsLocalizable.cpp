/*
 * Maps the extensions list's sort types and filters to texts from the inherited entries; unknown
 * values give the empty text.
 */
#include "strings/ExtensionsLocalizable.h"

// The numbering differs from the applications list: 2 is state, and the name sorts are 3 and 4.
std::string ExtensionsLocalizable::sortLabelForType(int64_t sortType) {
    switch (sortType) {
        case 0:
        case 1: return sortLabelBySize();
        case 2: return sortLabelByState();
        case 3:
        case 4: return sortLabelByName();
        case 5: return sortLabelBySelected();
        case 6: return sortLabelByKind();
        case 7: return sortLabelByNewest();
        default: return {};
    }
}

// Each type has its own menu title; the size and name pairs share a label above but differ here.
std::string ExtensionsLocalizable::sortMenuTitleForType(int64_t sortType) {
    switch (sortType) {
        case 0: return sortMenuBySize_LargeToSmall();
        case 1: return sortMenuBySize_SmallToLarge();
        case 2: return sortMenuByState();
        case 3: return sortMenuByName_AZ();
        case 4: return sortMenuByName_ZA();
        case 5: return sortMenuBySelected();
        case 6: return sortMenuByKind();
        case 7: return sortMenuByNewest();
        default: return {};
    }
}

// 0 user extensions, 1 all extensions; any other filter gives the empty text rather than a
// default.
std::string ExtensionsLocalizable::filterNameForType(int64_t filter) {
    switch (filter) {
        case 0: return filterUserExtensions();
        case 1: return filterAllExtensions();
        default: return {};
    }
}
