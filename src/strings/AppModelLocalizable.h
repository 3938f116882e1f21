#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "strings/AppModelLocalizableEntries.h"

// Names of the model's groups and category tabs: the found-file groups of an
// application, the extension groups, the document-types node and the tabs.
// The group texts are looked up under keys composed of a prefix and the
// group's suffix; a table without a text for such a key, or whose text is
// exactly "???", gives the fallback named below.
class AppModelLocalizable : public AppModelLocalizableEntries {
public:
    // "DepGroupName_<suffix>" of a found-file group (an
    // APP_DEPENDENCY_GROUP_TYPE); fallback: the group's registered name
    // ("Executables" ...; "Group not defined" for a type outside 0 to 17).
    static std::string localizedDependenciesGroupNameForType(int32_t type);
    // "DepGroupDescription_<suffix>"; fallback: the empty text.
    static std::string localizedDependenciesGroupDescriptionForType(int32_t type);
    // "ExtGroupName_<suffix>" of an extension group (an ExtGroupType);
    // fallback: the group's built-in English name ("Extensions" for type 8
    // and any type without a suffix).
    static std::string extensionsGroupNameForType(uint64_t type);
    // "ExtGroupDescription_<suffix>", its "%@" filled with `appName` as
    // plain text (no locale); fallback: the group's built-in English name.
    static std::string extensionsGroupDescriptionForTypeWithAppName(uint64_t type, std::string_view appName);
    // "ExtGroupNoItems_<suffix>"; fallback: the empty text.
    static std::string noItemsForType(uint64_t type);

    // Name and tooltip of category tab 0 (applications), 1 (remains) or 2
    // (extensions); the empty text for any other type.
    static std::string tabNameForType(int64_t type);
    static std::string tabToolTipForType(int64_t type);
};
