#pragma once

#include <cstdint>
#include <string>

#include "strings/ExtensionsLocalizableEntries.h"

// Texts of the extensions screen.
class ExtensionsLocalizable : public ExtensionsLocalizableEntries {
public:
    // By extension sort type (0 size large to small, 1 size small to large,
    // 2 state, 3 name A to Z, 4 name Z to A, 5 selected, 6 kind, 7 newest):
    // the sort button's label and the sort menu's item; the empty text for
    // any other value.
    static std::string sortLabelForType(int64_t sortType);
    static std::string sortMenuTitleForType(int64_t sortType);
    // By extension filter: 0 user extensions, 1 all; the empty text otherwise.
    static std::string filterNameForType(int64_t filter);
};
