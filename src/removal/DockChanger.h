#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/PropertyList.h"

// The editor of the Dock's property list (~/Library/Preferences/com.apple.dock.plist
// under the user's home). Of its top-level dictionary only the array under
// "persistent-apps" matters: the Dock's application tiles. A tile is a
// dictionary whose "tile-data" dictionary holds "bundle-identifier" (text)
// and "file-data", a dictionary with "_CFURLStringType" (a number) and
// "_CFURLString": with type 0 the text itself is the tile's path, with type
// 15 it is a URL whose path is the tile's path; any other type, or a value
// that is not a text or not a URL, gives the tile no path.
class DockChanger {
public:
    static DockChanger& GetInstance();

    // Bundle identifier -> the paths of the tiles that carry it. Tiles
    // without identifier or without path are left out; no file or no array
    // gives an empty dictionary.
    std::map<std::string, std::set<std::string>> buildListOfAppsInDock() const;

    std::string pathToDockPlist() const;
    // The "persistent-apps" array, or nothing when the file cannot be read
    // as a dictionary or the value is not an array.
    std::optional<platform::PlistArray> getDockApps() const;
    static std::optional<std::string> getDockAppBundleID(const platform::PlistValue& tile);
    static std::optional<std::string> getDockAppPath(const platform::PlistValue& tile);

private:
    DockChanger() = default;
};
