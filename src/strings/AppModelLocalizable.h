#pragma once

#include <cstdint>
#include <string>

// Names of the model's groups: the found-file groups of an application, the
// extension groups and the document-types node.
class AppModelLocalizable {
public:
    // The display name of a found-file group (an APP_DEPENDENCY_GROUP_TYPE).
    // Translations are keyed "DepGroupName_<suffix>"; without one, or with
    // the text "???", the group's registered name ("Executables" ...; "Group
    // not defined" for a type outside 0 to 17).
    static std::string localizedDependenciesGroupNameForType(int32_t type);
    // The name of an extension group (an ExtGroupType). Translations are
    // keyed "ExtGroupName_<suffix>"; without one, the group's built-in
    // English name ("Extensions" for type 8 and any type without an entry).
    static std::string extensionsGroupNameForType(uint64_t type);
    // Title of an application's document-types node.
    static std::string supportedFileTypesGroupName();
};
