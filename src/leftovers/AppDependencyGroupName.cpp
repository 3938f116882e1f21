/*
 * Maps group types to display names through one static table whose slots follow the enum values 0
 * to 17, and maps names back to types by a linear search. Values outside the table get the unknown
 * name, and names not in it get -1.
 */
#include "leftovers/AppDependencyGroupName.h"

#include <array>

namespace {
// Built on first call and kept for the process, so every returned reference stays valid.
const std::array<std::string, kAppDependencyGroupTypesCount>& names() {
    static const std::array<std::string, kAppDependencyGroupTypesCount> table = {
        "Executables", "Preference Panes", "Kernel Extensions", "Application Support", "Plugins", "Shared",
        "Library",     "Growl",            "Caches",            "Containers",          "Preferences",
        "Logs",        "Cookies",          "Crash Reports",     "Login Items",         "Dock Icon",
        "Aliases",     "Broken Alias",
    };
    return table;
}
}  // namespace

const std::string& AppDependencyGroupName::GetUnknownGroupName() {
    static const std::string name = "Group not defined";
    return name;
}

const std::string& AppDependencyGroupName::GetBinariesGroupName() {
    return names()[APP_DEP_GROUP_EXECUTABLES];
}

const std::string& AppDependencyGroupName::GetNameByType(APP_DEPENDENCY_GROUP_TYPE type) {
    // Example: both 18 and -1 fail this check and get "Group not defined".
    if (type < 0 || type >= kAppDependencyGroupTypesCount) return GetUnknownGroupName();
    return names()[size_t(type)];
}

APP_DEPENDENCY_GROUP_TYPE AppDependencyGroupName::GetTypeByName(std::string_view name) {
    const auto& table = names();
    // Exact, case-sensitive match: "Plugins" gives 4, "plugins" gives -1.
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == name) return APP_DEPENDENCY_GROUP_TYPE(i);
    return APP_DEP_GROUP_NOT_DEFINED;
}
