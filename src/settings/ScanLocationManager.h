#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/WeakDelegates.h"
#include "settings/ScanLocationManagerListener.h"

// The folders searched for applications: the list stored under
// "additionalApplicationScanFolders" (an array of texts), or "/Applications"
// and the user's Applications folder when nothing usable is stored. Read on
// the main thread and on the scan queues alike; a reader always sees a whole
// list. The list changes only on the main thread, through addUserLocation
// and removeUserLocation, each of which stores the whole list at once.
class ScanLocationManager {
public:
    static ScanLocationManager& shared();
    // Reads the stored list again on next use (tests).
    static void resetForTesting();

    std::vector<std::string> getLocations() const;
    // True when the path lies strictly inside one of the locations.
    bool containsPath(std::string_view path) const;
    // Note the sense: NO for "/Applications" and the user's Applications
    // folder, YES for every other path.
    bool isDefaultPath(std::string_view path) const;

    // Appends the folder and stores the list, unless a location already
    // covers it: one that contains it or equals it (so no folder is listed
    // twice). Answers whether it was added.
    bool addUserLocation(std::string_view path);
    // Removes the first entry equal to the path and stores the list, unless
    // the path is a default location or is not listed.
    void removeUserLocation(std::string_view path);

    // Listeners are held weakly.
    void addListener(const std::shared_ptr<ScanLocationManagerListener>& listener);
    void removeListener(const std::shared_ptr<ScanLocationManagerListener>& listener);
    // Tells every listener the folders of running applications that no
    // location covers, outermost only, none hidden and none inside an
    // application, a framework or a system or Library folder. The listeners
    // are told on the calling thread, also when there is none.
    void requestRescan();

    // Tests: the bundle paths of the running applications (logical) come from
    // `source` until called with nullptr.
    static void setRunningApplicationBundlesForTesting(std::function<std::vector<std::string>()> source);

private:
    ScanLocationManager() = default;
    std::shared_ptr<const std::vector<std::string>> locations() const;
    const std::string& userApplicationsFolder() const;
    // Whether a location contains the path or equals it.
    bool isCoveredPath(std::string_view path) const;
    void storeLocations(const std::vector<std::string>& list);
    std::vector<std::string> suggestedLocations() const;

    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const std::vector<std::string>> m_cachedUserLocations;
    WeakDelegates<ScanLocationManagerListener> m_listeners;
};
