#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "knowledge/BundleFilePathPrefixTree.h"
#include "knowledge/SkipListItem.h"
#include "platform/Dispatch.h"
#include "platform/Error.h"
#include "platform/PropertyList.h"

namespace platform {
class UserDefaults;
}

// The applications and folders the user never wants offered for removal,
// stored as one JSON text in the user defaults. One manager per process, made
// by the settings store's `skipListManager`.
//
// Every change rebuilds the derived arrays, posts "SkipListChangedNotification"
// on the calling thread and schedules one save 0.5 s after the last change of a
// burst (on the main queue, so a manager made on the scan's queue still saves).
// The list is guarded: the separation engine builds its skip tree on the scan's
// queue while the main thread may change the list.
class SkipListManager {
public:
    static constexpr std::string_view kSkipApplicationsJSONKey = "KEY_skip_applications_JSON";
    static constexpr std::string_view kOldSkipApplicationsKey = "KEY_skip_applications";
    static constexpr double kSaveDelay = 0.5;

    // `oldSkipApplications` is the settings store's legacy array and
    // `eraseOldSkipApplications` removes it from the user defaults (both from
    // the settings store, which owns that key). The legacy paths are merged
    // first, and the merged list is written before the legacy key is erased,
    // so a migration is never lost. A stored list keeps every well-formed
    // element; a malformed element loses only itself. A legacy path that is
    // not valid UTF-8 cannot join the list: the legacy key then stays. The creator posts the
    // first "SkipListChangedNotification" (outside its own locks).
    SkipListManager(platform::PlistArray oldSkipApplications, std::function<void()> eraseOldSkipApplications,
                    platform::UserDefaults& defaults);
    ~SkipListManager();
    SkipListManager(const SkipListManager&) = delete;
    SkipListManager& operator=(const SkipListManager&) = delete;

    // Adds the item when its path is new; an item of a listed path is ignored.
    // A path that is not valid UTF-8 cannot be stored as JSON (and a replaced
    // spelling would no longer match the file): it is refused with an error
    // and nothing changes, so every later change is still saved.
    platform::Result<void> addSkipListItem(const SkipListItem& item);
    // Adds every item whose path is new, tells the separation engine to forget
    // each such path as a user-selected application, then one rebuild. Items
    // whose path is not valid UTF-8 are refused as above, the others added;
    // the error names the first refused path.
    platform::Result<void> addSkipListItems(const std::vector<SkipListItem>& items);
    bool contains(std::string_view path) const;
    void remove(std::string_view path);

    std::vector<SkipListItem> cachedItemsArray() const;
    std::vector<SkipListItem> cachedApplications() const;
    std::vector<SkipListItem> cachedFolders() const;
    // Replace one derived list without rebuild, save or notification.
    void setCachedApplications(std::vector<SkipListItem> items);
    void setCachedFolders(std::vector<SkipListItem> items);

    // Writes the list now. False when it could not be stored.
    bool saveToStorage();
    // A new tree holding every listed path; later changes do not reach it.
    std::unique_ptr<BundleFilePathPrefixTree> buildSkipTree() const;

    // The separation engine registers how it forgets a path that the user had
    // asked to scan as an application (`dropUserSelectedApp:`); nothing is
    // called while none is registered.
    static void setUserSelectedAppDropper(std::function<void(const std::string& path)> dropper);

private:
    struct State;

    bool addToCache(const SkipListItem& item);  // under the lock
    void rebuildCaches(bool notify = true);     // takes the lock itself
    // False when a legacy path could not be taken over.
    bool migrateOldSkipList(const platform::PlistArray& oldSkipApplications);
    void readStoredList();

    platform::UserDefaults& defaults;
    std::shared_ptr<State> m;
};
