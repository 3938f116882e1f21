#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether Finder shows hidden files (its own preference, read afresh on
// every call) and whether an item is hidden (its own name begins with a dot).
class HiddensManager {
public:
    static HiddensManager& sharedManager();

    // "~/Library/Preferences/com.apple.finder.plist" of the user.
    std::string getFinderPlistPath() const;
    // "AppleShowAllFiles" read as a Boolean; a missing or unreadable file or
    // a missing key reads as not shown.
    bool isHiddensVisible() const;
    // Only the last path component counts: a file inside a hidden folder is
    // not hidden by this test.
    static bool isItemHidden(std::optional<std::string_view> path);
};
