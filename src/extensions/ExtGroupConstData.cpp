/*
 * Maps a group's type number to its display name and its icon name through one table indexed by
 * the type, with a fallback for types past the table.
 */
#include "extensions/ExtGroupConstData.h"

#include <iterator>

namespace {

struct TypeData {
    const char* name;
    const char* iconName;
};

// Rows are indexed by type number, so their order must follow the type values 0 to 7; a row
// appended here extends both lookups.
constexpr TypeData kTypes[] = {
    {"Launch Agents", "ext_launchagent_icon"},
    {"Login Items", "ext_login_icon"},
    {"Internet Plugins", "ext_plugin_icon"},
    {"Widgets", "ext_widget_icon"},
    {"Screen Savers", "ext_screensaver_icon"},
    {"Web Browser Extensions", "ext_browser_plugins_icon"},
    {"Preference Panes", "ext_prefs_icon"},
    {"Installations", "ext_installations_icon"},
};

}  // namespace

std::string ExtGroupConstData::nameOfType(uint64_t type) {
    // Any type of 8 or more gets the generic name; since the type is unsigned, one bound check
    // covers every input.
    return type < std::size(kTypes) ? kTypes[type].name : "Extensions";
}

std::optional<std::string> ExtGroupConstData::iconNameForType(uint64_t type) {
    if (type >= std::size(kTypes)) return std::nullopt;
    return std::string(kTypes[type].iconName);
}
