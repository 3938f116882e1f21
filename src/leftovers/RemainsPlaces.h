#pragma once

#include <array>
#include <string_view>

// The places below the user's home where an application's remains are
// looked for when it lands in the Trash, in search order, with the file group
// (APP_DEPENDENCY_GROUP_TYPE) each place gives. The helper searches them, and
// the program takes from the helper only entries directly inside one of them
// with that row's group.
struct RemainsPlace {
    enum class Key { Identifier, Name, IdentifierPrefix, NamePrefix };
    std::string_view folder;  // below the home folder
    Key key;
    std::string_view suffix;  // added to the key (a name ending for the prefix rows)
    int type;
};

inline constexpr int kGroupApplication = 0;

inline constexpr std::array<RemainsPlace, 13> kRemainsPlaces{{
    {"Library/Caches", RemainsPlace::Key::Identifier, "", 8},
    {"Library/Saved Application State", RemainsPlace::Key::Identifier, ".savedState", 8},
    {"Library/Preferences", RemainsPlace::Key::Identifier, ".plist", 10},
    {"Library/Preferences", RemainsPlace::Key::Name, "", 10},
    {"Library/Logs", RemainsPlace::Key::Name, ".log", 11},
    {"Library/Cookies", RemainsPlace::Key::Identifier, ".cookies", 12},
    {"Library/Containers", RemainsPlace::Key::Identifier, "", 9},
    {"Library/Application Support/Caches/com.apple.helpd/Generated", RemainsPlace::Key::Identifier, ".help", 3},
    {"Library/Application Support/Caches/com.apple.helpd/SDMHelpData/Other/English/HelpSDMIndexFile",
     RemainsPlace::Key::Identifier, ".help", 3},
    {"Library/Application Support/Growl/Tickets", RemainsPlace::Key::Name, ".growlTicket", 3},
    {"Library/Application Support", RemainsPlace::Key::Name, "", 3},
    {"Library/LaunchAgents", RemainsPlace::Key::IdentifierPrefix, ".plist", 3},
    {"Library/Application Support/CrashReporter", RemainsPlace::Key::NamePrefix, ".plist", 13},
}};
