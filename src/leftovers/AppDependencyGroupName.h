#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The kind of a found file: the group that lists it in an application's files.
using APP_DEPENDENCY_GROUP_TYPE = int32_t;

enum AppDependencyGroupTypeValue : APP_DEPENDENCY_GROUP_TYPE {
    APP_DEP_GROUP_NOT_DEFINED = -1,
    APP_DEP_GROUP_EXECUTABLES = 0,
    APP_DEP_GROUP_PREFERENCE_PANES = 1,
    APP_DEP_GROUP_KERNEL_EXTENSIONS = 2,
    APP_DEP_GROUP_APPLICATION_SUPPORT = 3,
    APP_DEP_GROUP_PLUGINS = 4,
    APP_DEP_GROUP_SHARED = 5,
    APP_DEP_GROUP_LIBRARY = 6,
    APP_DEP_GROUP_GROWL = 7,
    APP_DEP_GROUP_CACHES = 8,
    APP_DEP_GROUP_CONTAINERS = 9,
    APP_DEP_GROUP_PREFERENCES = 10,
    APP_DEP_GROUP_LOGS = 11,
    APP_DEP_GROUP_COOKIES = 12,
    APP_DEP_GROUP_CRASH_REPORTS = 13,
    APP_DEP_GROUP_LOGIN_ITEMS = 14,
    APP_DEP_GROUP_DOCK_ICON = 15,
    APP_DEP_GROUP_ALIASES = 16,
    APP_DEP_GROUP_BROKEN_ALIAS = 17,
};

inline constexpr int32_t kAppDependencyGroupTypesCount = 18;

// The fixed registry between group types and group names. The name is the
// group's key in its list and the text other subsystems compare with.
class AppDependencyGroupName {
public:
    AppDependencyGroupName() = delete;

    static const std::string& GetUnknownGroupName();  // "Group not defined"
    static const std::string& GetBinariesGroupName();  // "Executables"
    // The registered name, or "Group not defined" for any other value.
    static const std::string& GetNameByType(APP_DEPENDENCY_GROUP_TYPE type);
    // The registered type, or -1 for an unknown name.
    static APP_DEPENDENCY_GROUP_TYPE GetTypeByName(std::string_view name);
};
