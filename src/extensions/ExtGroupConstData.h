#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The fixed data of each kind of extension group: its English name and the
// name of its image among the program's resources.
class ExtGroupConstData {
public:
    // "Launch Agents", "Login Items", "Internet Plugins", "Widgets", "Screen
    // Savers", "Web Browser Extensions", "Preference Panes", "Installations"
    // for types 0 to 7; "Extensions" for any other.
    static std::string nameOfType(uint64_t type);
    // "ext_..._icon" for types 0 to 7; nothing for any other.
    static std::optional<std::string> iconNameForType(uint64_t type);
};
