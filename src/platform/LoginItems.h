#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

// Our stand-ins for the session's login items (the shared file list of login
// items) and for the registration of an application's own login-item helper.
//
// The session list lives in ~/Library/Preferences/com.apple.loginitems.plist
// of the user's home, an XML property list of this shape:
//
//   { "SessionItems": { "CustomListItems": [
//         { "Name": "Editor", "Path": "/Applications/Editor.app", "ID": 1 }, ... ] } }
//
// "Path" is a logical path, "Name" the display name (the last component of
// the path when missing), "ID" the item's unique number (assigned in list
// order to entries written without one, and stored at the next change).
// Entries that are not dictionaries are passed over; other keys are kept.
// Each change of either file reads, changes and writes it under the file's
// FileChangeLock, so that changes made at once by several processes follow
// one another; a lock another process keeps too long fails the change with
// the lock's error (kFileChangeLockErrorDomain), the list left as it was.
//
// The helper registrations live in ~/Library/Preferences/com.apple.smloginitems.plist:
//   { "EnabledLoginItems": [ "<bundle identifier>", ... ] }
namespace platform {

struct SessionLoginItem {
    uint32_t uniqueID = 0;
    std::string displayName;
    // The item's path when something exists there; nothing for an item whose
    // target is gone or that has no path.
    std::optional<std::string> resolvedPath;
};

// The file of the session list (logical).
std::string sessionLoginItemsFile();

// The list as it is now, in order. No file is an empty list; a file that is
// not a property list of the shape above is an error.
Result<std::vector<SessionLoginItem>> sessionLoginItemsSnapshot();

// Adds an item for the path at the end of the list; an item with the same
// path moves to the end and keeps its number. Answers the item's number.
// A list that cannot be read is not overwritten.
Result<uint32_t> insertSessionLoginItem(std::string_view path, std::optional<std::string> displayName = std::nullopt);

// Removes the item with this number; an error (POSIX ENOENT) when there is none.
// `lockWait` shortens the wait for a list another process holds
// (FileChangeLock) for this change alone.
Result<void> removeSessionLoginItem(uint32_t uniqueID, std::optional<std::chrono::milliseconds> lockWait = std::nullopt);

// The registration of a login-item helper by bundle identifier: registered
// (true) or not. Answers whether the change was stored.
bool setLoginItemEnabled(std::string_view bundleIdentifier, bool enabled);
bool isLoginItemEnabled(std::string_view bundleIdentifier);

}  // namespace platform
