#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/PropertyList.h"

class CompoundBashScript;

// The domain of the errors of a Dock tile that could not be removed.
inline constexpr std::string_view kDockChangerErrorDomain = "com.quorvel.dockchanger";
// Their codes.
enum class DockChangeFailure : int64_t {
    NoList = 1,    // no Dock list, or one that cannot be read
    NoTile = 2,    // the application has no tile
    NotSaved = 3,  // the changed list was not written or not imported
};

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

    // Drops every tile of the application (paths compared without regard to
    // case) and loads the changed list into the Dock's defaults; YES only
    // when a tile was dropped and the import succeeded, else NO with the
    // reason. The whole change, from reading the list to the end of the
    // import, holds the list's lock across processes (FileChangeLock), so
    // that two runs removing tiles at once each start from the other's list;
    // a lock another process keeps past FileChangeLock::kWaitBound (a run
    // stopped while it holds it), or past `lockWait` when given, fails the
    // change (NotSaved) naming it. Runs on the editor's queue
    // "DockChanger.RemoveQueue", where the completion is called.
    void removeFromDockApplicationWithPathCompletion(
        std::string path, std::function<void(bool, std::optional<platform::Error>)> completion,
        std::optional<std::chrono::milliseconds> lockWait = std::nullopt);
    // Some tile points at the path (compared without regard to case).
    bool isHasInDockApplicationWithPath(std::string_view path) const;
    // The Dock step of a removal run, on the main queue: when the list was
    // saved since the last step, asks the Dock to quit and adds the ending
    // of Dock processes that refuse to the delayed script. Nothing starts
    // the Dock again. The completion is always called.
    void relaunchDockIfNeededWithDelayedTasksWithCompletion(const std::shared_ptr<CompoundBashScript>& delayedTasks,
                                                            std::function<void()> completion);
    bool isNeedRelaunchDock() const { return m_bIsNeedRelaunchDock; }
    const std::shared_ptr<platform::DispatchQueue>& removeQueue() const { return m_removeQueue; }

    std::string pathToDockPlist() const;
    // The "persistent-apps" array, or nothing when the file cannot be read
    // as a dictionary or the value is not an array.
    std::optional<platform::PlistArray> getDockApps() const;
    static std::optional<std::string> getDockAppBundleID(const platform::PlistValue& tile);
    static std::optional<std::string> getDockAppPath(const platform::PlistValue& tile);
    // Writes the tiles into a copy of the property list and imports it into
    // the Dock's defaults, waiting for the import (editor's queue only, with
    // the list's lock held); YES once the import ran and succeeded, which
    // marks the Dock for relaunch, else NO with the reason in `why`.
    bool saveDockApps(const platform::PlistArray& apps, std::string* why = nullptr);

private:
    DockChanger();
    // The change itself, on the editor's queue: nothing, or why not.
    std::optional<platform::Error> removeTilesOf(const std::string& path, std::optional<std::chrono::milliseconds> lockWait);

    std::atomic<bool> m_bIsNeedRelaunchDock{false};
    std::shared_ptr<platform::DispatchQueue> m_removeQueue;
};
